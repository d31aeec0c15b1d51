#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/listing_changes.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class ListingChanges : public testing::HistoryRepoTest {
  protected:
    std::int64_t add(std::int64_t project, std::int64_t ms, std::optional<std::string> old_value) {
        return VQ_ASSERT_OK(insert_listing_change(conn(), project, "en-US", "subtitle",
                                                  std::move(old_value), "New", at_ms(ms)));
    }
    std::vector<std::int64_t> ids(std::uint32_t limit) {
        std::vector<std::int64_t> out;
        for (const auto& c : VQ_ASSERT_OK(list_recent_listing_changes(conn(), limit))) {
            out.push_back(c.id);
        }
        return out;
    }
};

TEST_F(ListingChanges, NewestFirstAcrossProjectsHigherIdWinsTies) {
    const auto a = add(1, 100, "Old");
    const auto b = add(2, 300, "Old");
    const auto c = add(1, 300, std::nullopt);
    EXPECT_EQ(ids(10), (std::vector<std::int64_t>{c, b, a}));
    EXPECT_EQ(ids(2), (std::vector<std::int64_t>{c, b}));
    EXPECT_TRUE(ids(0).empty());

    const auto rows = VQ_ASSERT_OK(list_recent_listing_changes(conn(), 1));
    EXPECT_EQ(rows[0], (ListingChange{.id = c,
                                      .project_id = 1,
                                      .locale = "en-US",
                                      .field = "subtitle",
                                      .old_value = std::nullopt,
                                      .new_value = "New",
                                      .created_at = at_ms(300),
                                      .seen_at = std::nullopt}));
}

TEST_F(ListingChanges, TableRefusesOtherFields) {
    auto r = insert_listing_change(conn(), 1, "en", "keywords", std::nullopt, "x", at_ms(1));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is_constraint_violation());
}

TEST_F(ListingChanges, MarkingReadKeepsTheFirstReadTime) {
    const auto first = add(1, 1, "a");
    VQ_ASSERT_OK(mark_listing_changes_seen(conn(), at_ms(50)));
    const auto second = add(2, 60, "b");
    VQ_ASSERT_OK(mark_listing_changes_seen(conn(), at_ms(90)));
    for (const auto& c : VQ_ASSERT_OK(list_recent_listing_changes(conn(), 10))) {
        EXPECT_EQ(c.seen_at, at_ms(c.id == first ? 50 : 90)) << c.id;
    }
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace vorlaquin::storage
