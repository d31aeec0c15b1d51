#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/review_apps.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class ReviewApps : public testing::HistoryRepoTest {
  protected:
    Status add(Store store, std::string id, std::string name = "App", std::int64_t ms = 1) {
        return add_review_app(conn(), store, id, name, std::nullopt, std::nullopt, at_ms(ms));
    }
    std::vector<std::string> ids(Store store) {
        std::vector<std::string> out;
        for (const auto& r : VQ_ASSERT_OK(list_review_apps(conn(), store))) out.push_back(r.app_id);
        return out;
    }
};

TEST_F(ReviewApps, FiftyPerStoreAndReAddingKeepsThePlace) {
    for (int i = 0; i < 50; ++i)
        VQ_ASSERT_OK(add(Store::apple, "id" + std::to_string(i), "App", i));
    EXPECT_EQ(error_text(add(Store::apple, "id50")),
              "invalid input: at most 50 apps can be saved per store; remove one first");
    VQ_ASSERT_OK(add(Store::apple, " id0 ", "Renamed", 999));
    const auto apps = VQ_ASSERT_OK(list_review_apps(conn(), Store::apple));
    ASSERT_EQ(apps.size(), 50u);
    EXPECT_EQ(apps[0], (ReviewAppRow{"id0", "Renamed", std::nullopt, std::nullopt, at_ms(0)}));
    // The other store has its own 50.
    VQ_ASSERT_OK(add(Store::google, "id50"));
    EXPECT_EQ(ids(Store::google), (std::vector<std::string>{"id50"}));
}

TEST_F(ReviewApps, TextsAreTrimmedAndCut) {
    const std::string long_name(300, 'n');
    VQ_ASSERT_OK(add_review_app(conn(), Store::google, "  com.b  ", long_name, std::string("  "),
                                std::string(" https://i "), at_ms(5)));
    VQ_ASSERT_OK(add(Store::google, "com.a", "A", 5));
    const auto apps = VQ_ASSERT_OK(list_review_apps(conn(), Store::google));
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].app_id, "com.a");  // same millisecond: by id
    EXPECT_EQ(apps[1], (ReviewAppRow{"com.b", std::string(256, 'n'), "", "https://i", at_ms(5)}));

    for (const auto& [id, name] : {std::pair{" ", "x"}, {"x", "\t"}}) {
        EXPECT_EQ(error_text(add(Store::google, id, name)),
                  "invalid input: a saved app needs an id and a name");
    }
    EXPECT_EQ(VQ_ASSERT_OK(delete_review_app(conn(), Store::google, " com.b ")), 1);
    EXPECT_EQ(VQ_ASSERT_OK(delete_review_app(conn(), Store::google, "com.b")), 0);
    EXPECT_EQ(ids(Store::google), (std::vector<std::string>{"com.a"}));
}

}  // namespace
}  // namespace vorlaquin::storage
