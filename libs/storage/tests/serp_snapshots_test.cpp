#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

Day day(int n) {
    return *parse_day("2024-03-" + std::string(n < 10 ? "0" : "") + std::to_string(n));
}

AppSummary app(std::string id) {
    return {.store = Store::apple, .id = std::move(id), .name = "Photo Editor", .rating_count = 9};
}

EstimateProvenance provenance() {
    return {.metrics_version = 3,
            .bundle_version = 7,
            .confidence = EstimateConfidence::medium,
            .inputs = {.result_count = 2, .top_considered = 2, .with_details = 1},
            .scoring_fp = 0xabcULL};
}

class SerpSnapshots : public ::testing::Test {
  protected:
    Status save(std::string_view phrase, int d, std::vector<std::string> ids,
                std::string_view country = "us", UtcTime checked = at_ms(1)) {
        std::vector<AppSummary> top;
        for (const auto& id : ids) top.push_back(app(id));
        return upsert_snapshot(conn(), Store::apple, country, phrase, day(d), ids, top,
                               std::nullopt, std::nullopt, checked);
    }
    std::int64_t id_on(int d, std::string_view phrase = "photo editor") {
        return VQ_ASSERT_OK(read_snapshot_on_day(conn(), Store::apple, "us", phrase, day(d)))
            .value()
            .id;
    }
    std::int64_t count(std::string_view sql) {
        return VQ_ASSERT_OK(query_one(conn(), sql, first_column<std::int64_t>));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(SerpSnapshots, SecondSaveOfTheDayReplacesTheRowAndClearsItsProvenance) {
    VQ_ASSERT_OK(save("photo editor", 5, {"1"}, " US"));
    const auto id = id_on(5);
    VQ_ASSERT_OK(save_snapshot_estimate(conn(), id, 40, 60, provenance(), at_ms(2)));
    VQ_ASSERT_OK(save_result_count(conn(), id, 25, true));

    VQ_ASSERT_OK(save("Photo Editor ", 5, {"2", "3"}, "us", at_ms(9)));
    EXPECT_EQ(count("SELECT count(*) FROM serp_snapshots"), 1);
    const auto s =
        VQ_ASSERT_OK(read_snapshot_on_day(conn(), Store::apple, "US", "PHOTO editor", day(5)))
            .value();
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(s.phrase, "photo editor");
    EXPECT_EQ(s.country, "us");
    EXPECT_EQ(s.result_ids, (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(s.top, (std::vector<AppSummary>{app("2"), app("3")}));
    EXPECT_EQ(s.checked_at, at_ms(9));
    EXPECT_EQ(s.volume, std::nullopt);
    EXPECT_EQ(
        VQ_ASSERT_OK(read_snapshot_estimate(conn(), Store::apple, "us", "photo editor", day(5))),
        StoredEstimate{});
    // The result count and unsure flag belong to the row, not to the search.
    EXPECT_EQ(VQ_ASSERT_OK(
                  list_result_counts(conn(), Store::apple, "us", "photo editor", day(1), day(9))),
              (std::vector<ResultCountDay>{{day(5), 25, true}}));
}

TEST_F(SerpSnapshots, WholeSaveWritesRowEstimateCountAndFlagOrNothing) {
    const std::vector<std::string> ids{"1", "2", "3"};
    const std::vector<AppSummary> top{app("1")};
    const SnapshotWrite page{.store = Store::apple,
                             .country = " US",
                             .phrase = " Photo Editor ",
                             .day = day(5),
                             .result_ids = &ids,
                             .top = &top,
                             .checked_at = at_ms(4)};
    const SnapshotEstimate estimate{.volume = 40,
                                    .difficulty = 60,
                                    .provenance = provenance(),
                                    .computed_at = at_ms(5)};
    const auto row = VQ_ASSERT_OK(save_serp_snapshot(conn(), page, estimate, true));
    EXPECT_EQ(row.phrase, "Photo Editor") << "trimmed, written as given";
    EXPECT_EQ(row.result_ids, ids);
    EXPECT_EQ(row.volume, 40);
    EXPECT_EQ(row.difficulty, 60);
    EXPECT_EQ(
        VQ_ASSERT_OK(read_snapshot_estimate(conn(), Store::apple, "us", "photo editor", day(5)))
            ->bundle_version,
        7u);
    EXPECT_EQ(VQ_ASSERT_OK(
                  list_result_counts(conn(), Store::apple, "us", "photo editor", day(5), day(5))),
              (std::vector<ResultCountDay>{{day(5), 3, true}}));

    // A later save of the day that fails on its estimate leaves the earlier search whole: its
    // lists, its estimate, its count and its unsure flag.
    const std::vector<std::string> fewer{"9"};
    SnapshotWrite later = page;
    later.result_ids = &fewer;
    SnapshotEstimate bad = estimate;
    bad.difficulty = 101;
    EXPECT_EQ(error_text(save_serp_snapshot(conn(), later, bad, false)),
              "invalid input: metric must be 0..=100");
    const auto kept =
        VQ_ASSERT_OK(read_snapshot_on_day(conn(), Store::apple, "us", "photo editor", day(5)))
            .value();
    EXPECT_EQ(kept.result_ids, ids);
    EXPECT_EQ(kept.volume, 40);
    EXPECT_EQ(VQ_ASSERT_OK(
                  list_result_counts(conn(), Store::apple, "us", "photo editor", day(5), day(5))),
              (std::vector<ResultCountDay>{{day(5), 3, true}}));

    // Without an estimate the numbers are cleared and the flag follows the caller.
    const auto plain = VQ_ASSERT_OK(save_serp_snapshot(conn(), later, std::nullopt, false));
    EXPECT_EQ(plain.volume, std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(
                  list_result_counts(conn(), Store::apple, "us", "photo editor", day(5), day(5))),
              (std::vector<ResultCountDay>{{day(5), 1, false}}));
    SnapshotWrite blank = page;
    blank.phrase = "  ";
    EXPECT_EQ(error_text(save_serp_snapshot(conn(), blank, std::nullopt, false)),
              "invalid input: phrase must not be empty");
}

TEST_F(SerpSnapshots, EstimateIsCheckedStoredAndCleared) {
    VQ_ASSERT_OK(save("photo editor", 5, {"1"}));
    const auto id = id_on(5);
    EXPECT_EQ(error_text(save_snapshot_estimate(conn(), id, 40, 101, provenance(), at_ms(2))),
              "invalid input: metric must be 0..=100");
    EXPECT_EQ(error_text(save_snapshot_estimate(conn(), id, 101, 4, provenance(), at_ms(2))),
              "invalid input: metric must be 0..=100");
    EXPECT_EQ(count("SELECT count(*) FROM serp_snapshots WHERE est_metrics_version IS NULL"), 1);

    VQ_ASSERT_OK(save_snapshot_estimate(conn(), id, 40, 60, provenance(), at_ms(2)));
    auto stored =
        VQ_ASSERT_OK(read_snapshot_estimate(conn(), Store::apple, "us", "photo editor", day(5)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->metrics_version, 3u);
    EXPECT_EQ(stored->bundle_version, 7u);
    EXPECT_EQ(stored->confidence, "medium");
    EXPECT_EQ(parse_estimate_inputs(stored->inputs.value()).value(), provenance().inputs);
    EXPECT_EQ(stored->computed_at_ms, 2);
    EXPECT_EQ(stored->scoring_fp, "0000000000000abc");

    // Absent numbers clear both and the provenance is still stored.
    VQ_ASSERT_OK(
        save_snapshot_estimate(conn(), id, std::nullopt, std::nullopt, provenance(), at_ms(3)));
    const auto s = VQ_ASSERT_OK(read_latest_snapshot(conn(), Store::apple, "us", "photo editor"));
    EXPECT_EQ(s->volume, std::nullopt);
    EXPECT_EQ(s->difficulty, std::nullopt);
    EXPECT_EQ(count("SELECT est_computed_at FROM serp_snapshots"), 3);

    EXPECT_EQ(error_text(save_snapshot_estimate(conn(), 999, 1, 1, provenance(), at_ms(2))),
              "snapshot 999 not found");
}

TEST_F(SerpSnapshots, DayReadsPickTheRightRow) {
    EXPECT_EQ(VQ_ASSERT_OK(read_latest_snapshot(conn(), Store::apple, "us", "photo editor")),
              std::nullopt);
    VQ_ASSERT_OK(save("photo editor", 1, {"a"}));
    VQ_ASSERT_OK(save("photo editor", 5, {"b"}));
    VQ_ASSERT_OK(save("photo editor", 9, {"c"}));
    VQ_ASSERT_OK(save_result_count(conn(), id_on(5), 10, true));

    auto ids = [](const std::optional<SerpSnapshot>& s) {
        return s ? s->result_ids.at(0) : std::string("none");
    };
    const auto s = Store::apple;
    EXPECT_EQ(ids(VQ_ASSERT_OK(read_latest_snapshot(conn(), s, "us", "photo editor"))), "c");
    EXPECT_EQ(ids(VQ_ASSERT_OK(read_previous_snapshot(conn(), s, "us", "photo editor", day(9)))),
              "b");
    EXPECT_EQ(
        ids(VQ_ASSERT_OK(read_previous_sure_snapshot(conn(), s, "us", "photo editor", day(9)))),
        "a");
    EXPECT_EQ(ids(VQ_ASSERT_OK(read_previous_snapshot(conn(), s, "us", "photo editor", day(1)))),
              "none");

    EXPECT_EQ(VQ_ASSERT_OK(read_result_ids_as_of(conn(), s, "us", "photo editor", day(7))),
              (DayResultIds{day(5), {"b"}}));
    EXPECT_EQ(VQ_ASSERT_OK(read_result_ids_as_of(conn(), s, "us", "photo editor", day(9))),
              (DayResultIds{day(9), {"c"}}));
    EXPECT_EQ(VQ_ASSERT_OK(read_result_ids_as_of(conn(), s, "us", "photo editor",
                                                 day(1) - std::chrono::days{1})),
              std::nullopt);

    auto sure =
        VQ_ASSERT_OK(list_previous_sure_snapshots(conn(), s, "us", "photo editor", day(9), 5));
    ASSERT_EQ(sure.size(), 1u);
    EXPECT_EQ(sure[0].result_ids.at(0), "a");

    EXPECT_EQ(
        VQ_ASSERT_OK(list_result_ids_between(conn(), s, "us", "photo editor", day(1), day(5))),
        (std::vector<std::vector<std::string>>{{"a"}, {"b"}}));
    EXPECT_TRUE(
        VQ_ASSERT_OK(list_result_counts(conn(), s, "us", "photo editor", day(9), day(1))).empty());
    auto counts = VQ_ASSERT_OK(list_result_counts(conn(), s, "us", "photo editor", day(1), day(9)));
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0], (ResultCountDay{day(1), std::nullopt, false}));
    EXPECT_EQ(counts[1], (ResultCountDay{day(5), 10u, true}));
}

TEST_F(SerpSnapshots, HasResultsLooksForANonEmptyList) {
    VQ_ASSERT_OK(save("photo editor", 1, {}));
    VQ_ASSERT_OK(save("photo editor", 5, {"a"}));
    const auto s = Store::apple;
    EXPECT_FALSE(
        VQ_ASSERT_OK(has_results_between(conn(), s, "us", "photo editor", day(1), day(4))));
    EXPECT_TRUE(VQ_ASSERT_OK(has_results_between(conn(), s, "us", "photo editor", day(1), day(5))));
}

TEST_F(SerpSnapshots, UnreadableTopFailsTheReadAndBadCountryFailsFirst) {
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
        "VALUES ('apple', 'us', 'x', '2024-03-01', '[]', '{\"a\":1}', 0)"));
    EXPECT_FALSE(read_latest_snapshot(conn(), Store::apple, "us", "x"));
    EXPECT_EQ(error_text(read_latest_snapshot(conn(), Store::apple, "usa", "x")),
              "invalid input: invalid country code 'usa'");
    EXPECT_EQ(error_text(save("x", 2, {}, "u")), "invalid input: invalid country code 'u'");
}

TEST_F(SerpSnapshots, LatestSerpsPerTrackedTermInMarketOrder) {
    ASSERT_TRUE(conn().execute_batch(
        "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES (1, 'apple', '1', 'mine', 'A', 'us', 0, 0);"
        "INSERT INTO project_markets VALUES (1, 'us', 1), (1, 'de', 0);"
        "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
        "VALUES (1, 1, 'photo', 'manual', 'idea', 0, 0), (2, 1, 'never', 'manual', 'idea', 0, 0);"
        "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) VALUES "
        "(1, 'us', 'Photo Editor', 'verbatim', 0, 0), (1, 'de', 'fotos', 'ai', 0, 0), "
        "(1, 'fr', 'photo editor', 'ai', 0, 0), (2, 'us', 'never', 'verbatim', 0, 0)"));
    VQ_ASSERT_OK(save("photo editor", 1, {"a"}));
    VQ_ASSERT_OK(save("photo editor", 5, {"b"}));
    VQ_ASSERT_OK(save("fotos", 3, {"c"}, "de"));
    VQ_ASSERT_OK(save("photo editor", 4, {"d"}, "fr"));
    auto rows = VQ_ASSERT_OK(read_latest_serps(conn(), 1));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].country, "de");
    EXPECT_EQ(rows[0].snapshot.result_ids, std::vector<std::string>{"c"});
    EXPECT_EQ(rows[1].country, "us");
    EXPECT_EQ(rows[1].keyword_id, 1);
    EXPECT_EQ(rows[1].snapshot.day, day(5));
}

TEST_F(SerpSnapshots, RecentTopsAndAppSummariesNewestFirst) {
    VQ_ASSERT_OK(save("a", 1, {"1", "2"}, "us", at_ms(100)));
    VQ_ASSERT_OK(save("b", 1, {"2", "3"}, "us", at_ms(200)));
    VQ_ASSERT_OK(save("c", 1, {"4"}, "us", at_ms(50)));
    auto tops = VQ_ASSERT_OK(list_recent_tops(conn(), Store::apple, "us", at_ms(100), 10));
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0].at(0).id, "2");
    EXPECT_EQ(VQ_ASSERT_OK(list_recent_tops(conn(), Store::apple, "us", at_ms(0), 1)).size(), 1u);

    const std::vector<std::string> wanted{"2", "4"};
    auto apps =
        VQ_ASSERT_OK(list_recent_app_summaries(conn(), Store::apple, "us", at_ms(100), wanted));
    EXPECT_EQ(apps, (std::vector<AppSummary>{app("2"), app("2")}));
}

TEST_F(SerpSnapshots, CheckLogLinesAreWritten) {
    VQ_ASSERT_OK(insert_check_log(conn(), {.store = Store::google,
                                           .country = "DE",
                                           .phrase = " fotos ",
                                           .outcome = CheckOutcome::rate_limited,
                                           .error = "slow down",
                                           .duration_ms = 12,
                                           .checked_at = at_ms(7)}));
    EXPECT_EQ(VQ_ASSERT_OK(query_one(conn(),
                                     "SELECT store || country || phrase || outcome || error || "
                                     "duration_ms || checked_at FROM check_log",
                                     first_column<std::string>)),
              "googledefotosrate_limitedslow down127");
}

}  // namespace
}  // namespace vorlaquin::storage
