#include <gtest/gtest.h>

#include "repo_fixture_board.hpp"
#include "vorlaquin/storage/project_pairs.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;
using ProjectPairs = testing::MarketDb;

// Projects of the fixture: 1 apple mine, 2 apple competitor, 3 google mine, 4 apple brainstorm,
// 5 google competitor, 6 google brainstorm.
TEST_F(ProjectPairs, ValidationTakesItsStepsInOrder) {
    const struct {
        std::int64_t a;
        std::int64_t b;
        std::string error;
    } cases[] = {
        {1, 1, "invalid input: link one App Store app with one Google Play app"},
        {1, 2, "invalid input: link one App Store app with one Google Play app"},
        {4, 1, "invalid input: link one App Store app with one Google Play app"},
        {4, 3, "invalid input: niche ideas can't be linked"},
        {3, 4, "invalid input: niche ideas can't be linked"},
        {4, 6, "invalid input: niche ideas can't be linked"},
        {1, 5, "invalid input: link two of your apps, or two versions of the same rival"},
        {99, 1, "project 99 not found"},
        {1, 98, "project 98 not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_text(validate_project_pair(conn(), c.a, c.b)), c.error) << c.a << c.b;
        EXPECT_EQ(error_text(link_projects(conn(), c.a, c.b, at_ms(1))), c.error);
        EXPECT_EQ(error_text(dismiss_project_pair(conn(), c.a, c.b, at_ms(1))), c.error);
    }
    EXPECT_EQ(VQ_ASSERT_OK(validate_project_pair(conn(), 5, 2)), (ProjectPair{2, 5}));
}

TEST_F(ProjectPairs, LinkStoresTheAppStoreSideFirst) {
    EXPECT_EQ(VQ_ASSERT_OK(link_projects(conn(), 3, 1, at_ms(5))), (ProjectPair{1, 3}));
    EXPECT_EQ(
        VQ_ASSERT_OK(query_one(conn(), "SELECT apple_id || '/' || google_id FROM project_pairs",
                               first_column<std::string>)),
        "1/3");
    EXPECT_EQ(VQ_ASSERT_OK(paired_project(conn(), 1)), 3);
    EXPECT_EQ(VQ_ASSERT_OK(paired_project(conn(), 3)), 1);
    EXPECT_EQ(VQ_ASSERT_OK(paired_project(conn(), 2)), std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(link_projects(conn(), 2, 5, at_ms(5))), (ProjectPair{2, 5}));
}

TEST_F(ProjectPairs, AProjectJoinsAtMostOnePair) {
    VQ_ASSERT_OK(link_projects(conn(), 1, 3, at_ms(5)));
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES (7, 'google', 'com.me.lite', 'mine', 'Lite', 'us', 0, 0),"
        "(8, 'apple', 'me2', 'mine', 'Me 2', 'us', 0, 0)"));
    EXPECT_EQ(error_text(link_projects(conn(), 1, 7, at_ms(6))),
              "invalid input: one of these apps is already linked; unlink it first");
    EXPECT_EQ(error_text(link_projects(conn(), 8, 3, at_ms(6))),
              "invalid input: one of these apps is already linked; unlink it first");
    EXPECT_EQ(VQ_ASSERT_OK(query_one(conn(), "SELECT count(*) FROM project_pairs",
                                     first_column<std::int64_t>)),
              1);
}

TEST_F(ProjectPairs, UnlinkFromEitherSide) {
    VQ_ASSERT_OK(link_projects(conn(), 1, 3, at_ms(5)));
    EXPECT_TRUE(VQ_ASSERT_OK(unlink_project(conn(), 3)));
    EXPECT_FALSE(VQ_ASSERT_OK(unlink_project(conn(), 1)));
    VQ_ASSERT_OK(link_projects(conn(), 1, 3, at_ms(6)));
    EXPECT_TRUE(VQ_ASSERT_OK(unlink_project(conn(), 1)));
    // Deleting a project removes its pair.
    VQ_ASSERT_OK(link_projects(conn(), 1, 3, at_ms(7)));
    VQ_ASSERT_OK(delete_project(conn(), 3));
    EXPECT_EQ(VQ_ASSERT_OK(paired_project(conn(), 1)), std::nullopt);
}

TEST_F(ProjectPairs, DecliningTwiceKeepsTheFirstTimeAndAllowsALink) {
    VQ_ASSERT_OK(dismiss_project_pair(conn(), 3, 1, at_ms(10)));
    VQ_ASSERT_OK(dismiss_project_pair(conn(), 1, 3, at_ms(20)));
    EXPECT_EQ(VQ_ASSERT_OK(query_one(conn(),
                                     "SELECT apple_id || '/' || google_id || '@' || created_at "
                                     "FROM project_pair_dismissed",
                                     first_column<std::string>)),
              "1/3@10");
    EXPECT_EQ(VQ_ASSERT_OK(link_projects(conn(), 1, 3, at_ms(30))), (ProjectPair{1, 3}));
}

}  // namespace
}  // namespace vorlaquin::storage
