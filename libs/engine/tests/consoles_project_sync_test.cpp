#include <gtest/gtest.h>

#include "consoles_test_support.hpp"
#include "vorlaquin/engine/consoles/project_console.hpp"

namespace vorlaquin::engine {
namespace {

class ProjectConsoleSyncTest : public testing::ConsolesFixture {};

TEST_F(ProjectConsoleSyncTest, APlayPackageStoredWithAnAccountLinksWithoutRequests) {
    add_play_account("First", "ref-1", {"com.other.app"});
    const auto second = add_play_account("Second", "ref-2", {"com.mine.app"});
    const auto project = add_app(Store::google, "com.mine.app");
    const auto before = play_.server.request_count();
    ASSERT_TRUE(link_fitting_console(*engine_, project_row(project)));
    EXPECT_EQ(project_row(project).console_account_id, second);
    EXPECT_EQ(play_.server.request_count(), before);
}

TEST_F(ProjectConsoleSyncTest, LinkedProjectsAndInvalidPackagesAreLeftAlone) {
    const auto account = add_play_account("First", "ref-1", {});
    const auto linked = add_app(Store::google, "com.mine.app", storage::ProjectKind::mine, account);
    const auto odd = add_app(Store::google, "single");
    const auto before = play_.server.request_count();
    ASSERT_TRUE(link_fitting_console(*engine_, project_row(linked)));
    ASSERT_TRUE(link_fitting_console(*engine_, project_row(odd)));
    EXPECT_EQ(project_row(odd).console_account_id, std::nullopt);
    EXPECT_EQ(play_.server.request_count(), before) << "an invalid package name is never probed";
}

TEST_F(ProjectConsoleSyncTest, AnAppStoreKeyWithoutItsSecretFailsTheSync) {
    add_account(Store::apple, "Gone", std::nullopt, "gone-ref");
    const auto project = add_app(Store::apple, "123");
    const auto synced = link_fitting_console(*engine_, project_row(project));
    ASSERT_FALSE(synced);
    EXPECT_EQ(synced.error().code, codes::console_not_connected);
    EXPECT_EQ(project_row(project).console_account_id, std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::engine
