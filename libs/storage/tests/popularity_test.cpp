#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/popularity.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

PopularityReading reading(std::string phrase, std::uint8_t score, double raw = -1,
                          UtcTime at = at_ms(1)) {
    return {.store = Store::apple,
            .country = "us",
            .phrase = std::move(phrase),
            .source = PopularitySource::apple_ads,
            .score = score,
            .raw = raw < 0 ? score : raw,
            .fetched_at = at};
}

class Popularity : public ::testing::Test {
  protected:
    std::vector<PopularityReading> current(std::string_view phrase) {
        return VQ_ASSERT_OK(read_current_popularity(conn(), Store::apple, "us", phrase));
    }
    std::optional<std::int64_t> superseded_at(std::string_view phrase) {
        return VQ_ASSERT_OK(query_one(conn(),
                                      "SELECT superseded_at FROM popularity WHERE phrase = ?1",
                                      first_column<std::optional<std::int64_t>>, phrase));
    }
    std::optional<std::int64_t> unreported_at(std::string_view phrase) {
        return VQ_ASSERT_OK(
            query_optional(conn(), "SELECT fetched_at FROM popularity_unreported WHERE phrase = ?1",
                           first_column<std::int64_t>, phrase));
    }
    Status fetch(std::vector<PopularityReading> readings, std::vector<std::string> unreported,
                 UtcTime at) {
        return record_popularity_fetch(conn(), {.store = Store::apple,
                                                .country = "us",
                                                .source = PopularitySource::apple_ads,
                                                .fetched_at = at,
                                                .readings = std::move(readings),
                                                .unreported = std::move(unreported)});
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(Popularity, SaveChecksEachReadingAndRollsBackTheCall) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        PopularityReading r;
        const char* error;
    };
    auto with_country = [](PopularityReading r, std::string c) {
        r.country = std::move(c);
        return r;
    };
    const Case cases[] = {
        {reading("a", 101), "invalid input: popularity score must be 0..=100"},
        {reading("a", 5, nan), "invalid input: popularity raw value must be finite"},
        {reading("a", 5, inf), "invalid input: popularity raw value must be finite"},
        {reading("  ", 5), "invalid input: phrase must not be empty"},
        {with_country(reading("a", 5), "usa"), "invalid input: invalid country code 'usa'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_text(save_popularity(conn(), {reading("ok", 100), c.r})), c.error);
    }
    EXPECT_TRUE(current("ok").empty());

    EXPECT_EQ(VQ_ASSERT_OK(save_popularity(conn(), {})), 0u);
    auto stored = with_country(reading(" Photo Editor ", 100, 0.0), " US ");
    stored.raw = 0.0;
    EXPECT_EQ(VQ_ASSERT_OK(save_popularity(conn(), {stored})), 1u);
    auto back = current("photo editor");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].phrase, "Photo Editor");
    EXPECT_EQ(back[0].country, "us");
    EXPECT_EQ(back[0].raw, 0.0);
}

TEST_F(Popularity, CaseVariantUpdatesTheSameRow) {
    VQ_ASSERT_OK(upsert_popularity_reading(conn(), reading("Photo", 40)));
    VQ_ASSERT_OK(upsert_popularity_reading(conn(), reading("PHOTO", 50, -1, at_ms(9))));
    auto back = current("photo");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], reading("Photo", 50, -1, at_ms(9)));
}

TEST_F(Popularity, OmittedPhraseIsSupersededAndListedAsUnreported) {
    VQ_ASSERT_OK(fetch({reading("timer", 60), reading("clock", 50)}, {}, at_ms(1)));
    EXPECT_FALSE(VQ_ASSERT_OK(read_apple_ads_unreported(conn(), Store::apple, "us", "timer")));

    // Left out on day 1 and again on day 5: superseded since day 1, unreported as of day 5.
    VQ_ASSERT_OK(fetch({reading("clock", 51)}, {"timer", "  "}, at_ms(100)));
    VQ_ASSERT_OK(fetch({reading("clock", 52)}, {"Timer"}, at_ms(500)));
    EXPECT_TRUE(current("timer").empty());
    EXPECT_EQ(superseded_at("timer"), 100);
    EXPECT_EQ(unreported_at("timer"), 500);
    EXPECT_TRUE(VQ_ASSERT_OK(read_apple_ads_unreported(conn(), Store::apple, "US", " TIMER")));

    // Reported again: current with the new values, omission gone.
    VQ_ASSERT_OK(fetch({reading("timer", 44, -1, at_ms(900))}, {}, at_ms(900)));
    EXPECT_EQ(current("timer"), std::vector{reading("timer", 44, -1, at_ms(900))});
    EXPECT_EQ(unreported_at("timer"), std::nullopt);
}

TEST_F(Popularity, FetchLogCountsAskedReportedAndMeasured) {
    // Three readings and two unreported phrases, one blank: asked 5, reported 3, one omission.
    VQ_ASSERT_OK(fetch({reading("a", 47, 47.0), reading("b", 60, 60.3), reading("c", 30, 5.0)},
                       {"d", " "}, at_ms(7)));
    EXPECT_EQ(VQ_ASSERT_OK(query_one(conn(), "SELECT count(*) FROM popularity_unreported",
                                     first_column<std::int64_t>)),
              1);
    // A superseded reading never counts.
    VQ_ASSERT_OK(upsert_popularity_reading(conn(), reading("e", 10, 10.0)));
    ASSERT_TRUE(conn().execute_batch("UPDATE popularity SET superseded_at = 1 WHERE phrase = 'e'"));
    // A market with a log row but no measured readings.
    VQ_ASSERT_OK(record_popularity_fetch(conn(), {.store = Store::apple,
                                                  .country = "de",
                                                  .source = PopularitySource::apple_ads,
                                                  .fetched_at = at_ms(8),
                                                  .unreported = {"x"}}));
    EXPECT_EQ(
        VQ_ASSERT_OK(list_popularity_fetches(conn(), Store::apple, PopularitySource::apple_ads)),
        (std::vector<PopularityFetchStats>{
            {"de", 1, 0, 0, std::nullopt, at_ms(8)},
            {"us", 5, 3, 2, 47, at_ms(7)},
        }));
    EXPECT_TRUE(
        VQ_ASSERT_OK(list_popularity_fetches(conn(), Store::apple, PopularitySource::imported))
            .empty());
}

TEST_F(Popularity, PhraseBothReportedAndOmittedEndsSuperseded) {
    VQ_ASSERT_OK(fetch({reading("timer", 60)}, {"timer"}, at_ms(3)));
    EXPECT_EQ(superseded_at("timer"), 3);
    EXPECT_EQ(unreported_at("timer"), 3);
}

TEST_F(Popularity, FailingFetchLeavesNothing) {
    EXPECT_EQ(error_text(fetch({reading("a", 10), reading("b", 200)}, {"c"}, at_ms(3))),
              "invalid input: popularity score must be 0..=100");
    for (const char* table : {"popularity", "popularity_unreported", "popularity_fetches"}) {
        EXPECT_EQ(VQ_ASSERT_OK(query_one(conn(), std::string("SELECT count(*) FROM ") + table,
                                         first_column<std::int64_t>)),
                  0)
            << table;
    }
}

TEST_F(Popularity, SourceQueriesAndDisconnect) {
    auto google = reading("b", 5);
    google.source = PopularitySource::google_ads_planner;
    auto imported = reading("a", 7);
    imported.source = PopularitySource::imported;
    VQ_ASSERT_OK(save_popularity(conn(), {reading("a", 1), google, imported}));
    auto phrase_a = current("a");
    ASSERT_EQ(phrase_a.size(), 2u);
    EXPECT_EQ(phrase_a[0].source, PopularitySource::apple_ads);
    EXPECT_EQ(phrase_a[1].source, PopularitySource::imported);
    EXPECT_EQ(VQ_ASSERT_OK(list_current_popularity_of_source(conn(), PopularitySource::imported)),
              std::vector{imported});

    // Google unreported entries do not count as Apple Ads omissions.
    VQ_ASSERT_OK(record_popularity_fetch(conn(), {.store = Store::apple,
                                                  .country = "us",
                                                  .source = PopularitySource::google_ads_planner,
                                                  .fetched_at = at_ms(2),
                                                  .unreported = {"z"}}));
    EXPECT_FALSE(VQ_ASSERT_OK(read_apple_ads_unreported(conn(), Store::apple, "us", "z")));

    VQ_ASSERT_OK(clear_popularity_source_log(conn(), PopularitySource::google_ads_planner));
    VQ_ASSERT_OK(delete_popularity_source(conn(), PopularitySource::google_ads_planner));
    EXPECT_EQ(VQ_ASSERT_OK(query_one(conn(),
                                     "SELECT (SELECT count(*) FROM popularity) || ',' || (SELECT "
                                     "count(*) FROM popularity_unreported) || ',' || (SELECT "
                                     "count(*) FROM popularity_fetches)",
                                     first_column<std::string>)),
              "2,0,0");
}

}  // namespace
}  // namespace vorlaquin::storage
