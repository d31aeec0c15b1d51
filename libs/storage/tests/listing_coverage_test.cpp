#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/listing_coverage.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

CoverageInput item(std::int64_t keyword, std::string country, bool covered) {
    return {std::move(country), "photo",
            covered ? std::optional<std::string>("title") : std::nullopt, keyword, covered};
}

class ListingCoverage : public testing::HistoryRepoTest {
  protected:
    std::vector<CoverageInput> save(const std::vector<CoverageInput>& items, std::int64_t ms) {
        return VQ_ASSERT_OK(save_listing_coverage(conn(), 1, items, at_ms(ms)));
    }
    CoverageRow stored(std::size_t i) {
        return VQ_ASSERT_OK(list_listing_coverage(conn(), 1)).at(i);
    }
};

TEST_F(ListingCoverage, ChangedAtMovesOnlyOnAFlip) {
    const struct {
        bool covered;
        std::int64_t now;
        bool flip;
        std::optional<std::int64_t> changed_at;
    } steps[] = {
        {false, 10, false, std::nullopt},
        {false, 20, false, std::nullopt},
        {true, 30, true, 30},
        {true, 40, false, 30},
        {false, 50, true, 50},
    };
    for (const auto& s : steps) {
        const auto flips = save({item(10, "US", s.covered)}, s.now);
        EXPECT_EQ(flips.size(), s.flip ? 1u : 0u) << s.now;
        if (s.flip) {
            EXPECT_EQ(flips[0], item(10, "US", s.covered));
        }
        const auto row = stored(0);
        EXPECT_EQ(row.country, "us");
        EXPECT_EQ(row.checked_at, at_ms(s.now));
        EXPECT_EQ(row.changed_at,
                  s.changed_at ? std::optional(at_ms(*s.changed_at)) : std::nullopt);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM listing_coverage"), 1);
}

TEST_F(ListingCoverage, ASaveStatesTheWholeCoverage) {
    save({item(10, "us", true), item(10, "gb", false), item(11, "us", true)}, 1);
    VQ_ASSERT_OK(
        execute(conn(),
                "INSERT INTO keywords (id, project_id, label, source, section, created_at, "
                "updated_at) VALUES (20, 2, 'x', 'manual', 'idea', 0, 0)"));
    VQ_ASSERT_OK(save_listing_coverage(conn(), 2, {item(20, "de", true)}, at_ms(1)));

    save({item(11, "us", true), item(10, "fr", false)}, 2);
    const auto rows = VQ_ASSERT_OK(list_listing_coverage(conn(), 1));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].country, "fr");
    EXPECT_EQ(rows[1].keyword_id, 11);

    save({}, 3);
    EXPECT_TRUE(VQ_ASSERT_OK(list_listing_coverage(conn(), 1)).empty());
    EXPECT_EQ(VQ_ASSERT_OK(list_listing_coverage(conn(), 2)).size(), 1u);
}

TEST_F(ListingCoverage, AFailureKeepsEarlierItemsAndDeletesNothing) {
    save({item(10, "us", true), item(11, "us", true)}, 1);
    auto bad_country =
        save_listing_coverage(conn(), 1, {item(10, "us", false), item(10, "usa", true)}, at_ms(2));
    EXPECT_EQ(error_text(bad_country), "invalid input: invalid country code 'usa'");
    auto no_keyword = save_listing_coverage(conn(), 1, {item(999, "us", true)}, at_ms(3));
    ASSERT_FALSE(no_keyword);
    EXPECT_TRUE(no_keyword.error().is_constraint_violation());
    const auto rows = VQ_ASSERT_OK(list_listing_coverage(conn(), 1));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].covered);
    EXPECT_EQ(rows[0].changed_at, at_ms(2));
}

}  // namespace
}  // namespace vorlaquin::storage
