#include <gtest/gtest.h>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/term.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

// The engine clock's start: 2023-11-14T22:13:20Z.
class TermViewTest : public testing::CommandsFixture {
  protected:
    Day term_today() { return utc_day(clock_->now()); }

    std::int64_t term_keyword(std::int64_t project, const std::string& label,
                              storage::Section section) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            const auto kw = VQ_TRY(storage::insert_keyword(
                conn, project, label, storage::KeywordSource::manual, section, clock_->now()));
            for (const auto& country : VQ_TRY(storage::list_project_markets(conn, project))) {
                VQ_TRY(storage::upsert_term(conn, kw.id, country, label,
                                            storage::TermSource::verbatim, clock_->now()));
            }
            return kw.id;
        });
    }

    // A stored search `days_ago` of `ids` in order; `count` and `unsure` go to its result-count
    // row when a count is given.
    void term_search(const std::string& phrase, int days_ago, const std::vector<std::string>& ids,
                     std::optional<std::uint8_t> volume, std::optional<std::uint64_t> count = {},
                     bool unsure = false) {
        db([&](storage::Connection& conn) -> storage::Status {
            std::vector<AppSummary> top;
            for (const auto& id : ids) {
                AppSummary app;
                app.id = id;
                app.name = id == "me" ? "My Habit Tracker" : "Habit " + id;
                app.rating_count = 10;
                top.push_back(std::move(app));
            }
            const Day day = term_today() - std::chrono::days(days_ago);
            VQ_TRY(storage::upsert_snapshot(conn, Store::apple, "us", phrase, day, ids, top,
                                            volume, 30, day_start(day)));
            if (count) {
                const auto row = VQ_TRY(
                    storage::read_snapshot_on_day(conn, Store::apple, "us", phrase, day));
                VQ_TRY(storage::save_result_count(conn, row->id, *count, unsure));
            }
            return storage::Status{};
        });
    }

    TermDetail term_of(std::int64_t project, std::int64_t keyword, std::string_view market = "us") {
        auto detail = term_view(*engine_, std::to_string(project), std::to_string(keyword), market);
        EXPECT_TRUE(detail.has_value()) << detail.error().message;
        return detail ? std::move(*detail) : TermDetail{};
    }
};

TEST_F(TermViewTest, AKeywordNeverCheckedHasNoSearchAndAnUncheckedCell) {
    const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me", "Habits");
    const auto k = term_keyword(p, "habit tracker", storage::Section::idea);
    const auto detail = term_of(p, k, " US ");
    EXPECT_EQ(detail.project_id, std::to_string(p));
    EXPECT_EQ(detail.label, "habit tracker");
    ASSERT_NE(detail.market, nullptr);
    EXPECT_EQ(detail.market->country, "us");
    EXPECT_FALSE(detail.search.has_value());
    EXPECT_FALSE(detail.provenance.has_value());
    EXPECT_FALSE(detail.checked_at.has_value());
    EXPECT_FALSE(detail.volatility.has_value());
    EXPECT_TRUE(detail.top.empty());
    EXPECT_TRUE(detail.competitors.empty());
    EXPECT_FALSE(detail.cell.rank.has_value());
    EXPECT_TRUE(detail.cell.history.empty());
}

TEST_F(TermViewTest, RivalsSkipTheOwnAppAndWeighTheGapByPosition) {
    const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me", "Habits");
    const auto k = term_keyword(p, "habit tracker", storage::Section::listing);
    term_search("habit tracker", 0, {"a1", "a2", "me", "a4", "a2", "a6"}, 0);
    const auto detail = term_of(p, k);

    // Weight: volume 0 counts as 1, doubled for a listing keyword. The repeated a2 is dropped.
    struct Row {
        const char* id;
        CompetitorRelation relation;
        double avg_rank;
        double score;
        double gap;
    };
    const Row expected[] = {
        {"a1", CompetitorRelation::losing_to, 1, 20, 20},
        {"a2", CompetitorRelation::losing_to, 2, 18, 18},
        {"a4", CompetitorRelation::ahead_of, 4, 14, 0},
        {"a6", CompetitorRelation::ahead_of, 6, 10, 0},
    };
    ASSERT_EQ(detail.competitors.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& got = detail.competitors[i];
        EXPECT_EQ(got.app.id, expected[i].id);
        EXPECT_EQ(got.relation, expected[i].relation) << i;
        EXPECT_EQ(got.avg_rank, expected[i].avg_rank) << i;
        EXPECT_EQ(got.score, expected[i].score) << i;
        EXPECT_EQ(got.gap_score, expected[i].gap) << i;
        EXPECT_EQ(got.missing_count, 0u);
    }
    ASSERT_EQ(detail.top.size(), 6u) << "the top keeps every result, repeats included";
    EXPECT_TRUE(detail.top[2].is_mine);
    EXPECT_EQ(detail.top[2].position, 3u);
    EXPECT_FALSE(detail.top[0].is_mine);
    EXPECT_FALSE(detail.top[2].matches.empty()) << "the own title holds the phrase's words";
    ASSERT_TRUE(detail.search.has_value());
    EXPECT_EQ(detail.search->result_count, 6u) << "no count row: the stored ids are counted";
    EXPECT_FALSE(detail.search->unsure);
    EXPECT_TRUE(detail.checked_at.has_value());
}

TEST_F(TermViewTest, WithoutOwnRankOrAppTheGapFollowsTheProjectKind) {
    struct Case {
        storage::ProjectKind kind;
        std::optional<std::string> app;
        CompetitorRelation relation;
        double gap_of_first;
        std::uint32_t missing;
    };
    const Case cases[] = {
        // Not listed: every rival leads, the gap doubles. Volume 7, idea keyword: weight 7.
        {storage::ProjectKind::mine, "me", CompetitorRelation::losing_to, 10 * 7 * 2, 1},
        {storage::ProjectKind::brainstorm, std::nullopt, CompetitorRelation::top, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto p = add_project_of(c.kind, Store::apple, c.app, "Idea " + std::to_string(n));
        const std::string phrase = "streak app " + std::to_string(n++);
        const auto k = term_keyword(p, phrase, storage::Section::idea);
        term_search(phrase, 0, {"b1", "b2"}, 7);
        const auto detail = term_of(p, k);
        ASSERT_EQ(detail.competitors.size(), 2u);
        for (const auto& row : detail.competitors) {
            EXPECT_EQ(row.relation, c.relation);
            EXPECT_EQ(row.missing_count, c.missing);
        }
        EXPECT_EQ(detail.competitors[0].gap_score, c.gap_of_first);
        for (const auto& result : detail.top) EXPECT_FALSE(result.is_mine);
    }
}

TEST_F(TermViewTest, UnsureDaysAreCountedAndMarkedInTheHistory) {
    const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me", "Habits");
    const auto k = term_keyword(p, "habit tracker", storage::Section::idea);
    term_search("habit tracker", 4, {"me"}, 20, 40, true);
    term_search("habit tracker", 3, {"me"}, 20, 40, true);
    term_search("habit tracker", 2, {"me"}, 20, 41, false);
    term_search("habit tracker", 0, {"x", "me"}, 20, 250, true);
    const auto detail = term_of(p, k);
    ASSERT_TRUE(detail.search.has_value());
    EXPECT_EQ(detail.search->unsure_days, 3u);
    EXPECT_TRUE(detail.search->unsure);
    EXPECT_EQ(detail.search->result_count, 250u);
    std::vector<bool> flags;
    for (const auto& point : detail.cell.history) flags.push_back(point.unsure);
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, true}));
    EXPECT_TRUE(detail.volatility.has_value()) << "four checks in 14 days";
}

TEST_F(TermViewTest, RefusalsNameWhatWasNotFound) {
    const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me", "Habits");
    const auto k = term_keyword(p, "habit tracker", storage::Section::idea);
    const auto other = add_idea();
    const auto foreign = term_keyword(other, "foreign", storage::Section::idea);
    struct Case {
        std::string project;
        std::string keyword;
        std::string market;
        ApiError error;
    };
    const std::string ps = std::to_string(p);
    const std::string ks = std::to_string(k);
    const Case cases[] = {
        {"0", ks, "us", api_error("invalid_input", "invalid project id \"0\"")},
        {ps, "x", "us", api_error("invalid_input", "invalid keyword id \"x\"")},
        {"999", ks, "us", api_error("not_found", "project 999 not found")},
        {ps, ks, " ZZ", api_error("invalid_input", "unknown market \"zz\"")},
        {ps, std::to_string(foreign), "us",
         api_error("not_found", "keyword " + std::to_string(foreign) + " not found")},
        {ps, ks, "de", api_error("not_found", "phrase for market de not found")},
    };
    for (const auto& c : cases) {
        const auto got = term_view(*engine_, c.project, c.keyword, c.market);
        ASSERT_FALSE(got.has_value()) << c.project << " " << c.keyword << " " << c.market;
        EXPECT_EQ(got.error(), c.error);
    }
}

TEST_F(TermViewTest, TheStoredDensityIsShownAsAPercentRoundedHalfAwayFromZero) {
    const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me", "Habits");
    const auto k = term_keyword(p, "habit tracker", storage::Section::idea);
    term_search("habit tracker", 1, {"a1", "me"}, 40);
    db([&](storage::Connection& conn) -> storage::Status {
        const auto row = VQ_TRY(storage::read_snapshot_on_day(
            conn, Store::apple, "us", "habit tracker", term_today() - std::chrono::days(1)));
        storage::EstimateProvenance provenance;
        provenance.metrics_version = 1;
        provenance.bundle_version = 3;
        provenance.confidence = storage::EstimateConfidence::medium;
        provenance.inputs.result_count = 2;
        provenance.inputs.top_considered = 2;
        provenance.inputs.with_details = 2;
        provenance.inputs.density = {0.8125, storage::DensityOrigin::measured};
        return storage::save_snapshot_estimate(conn, row->id, 40, 30, provenance, clock_->now());
    });
    const auto detail = term_of(p, k);
    ASSERT_TRUE(detail.provenance.has_value());
    JsonTextSink sink;
    write_term_detail(sink, detail);
    ASSERT_FALSE(sink.error().has_value());
    const std::string text = sink.take();
    EXPECT_NE(text.find(R"("densityPct":81.3,"densitySource":"measured")"), std::string::npos)
        << text;
}

TEST_F(TermViewTest, ASearchDatedAfterTodayFeedsTheResultsButNotTheCell) {
    const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me", "Habits");
    const auto k = term_keyword(p, "habit tracker", storage::Section::idea);
    // A check made for another project counts as well: the stored searches are shared.
    term_search("habit tracker", -1, {"a1", "me"}, 20, 250);
    const auto detail = term_of(p, k);
    EXPECT_FALSE(detail.cell.checked);
    EXPECT_FALSE(detail.cell.rank.has_value());
    EXPECT_TRUE(detail.cell.history.empty());
    EXPECT_FALSE(detail.provenance.has_value());
    EXPECT_FALSE(detail.volatility.has_value());
    ASSERT_TRUE(detail.search.has_value());
    EXPECT_EQ(detail.search->result_count, 2u) << "the count row lies outside the window";
    EXPECT_EQ(detail.top.size(), 2u);
    EXPECT_TRUE(detail.top[1].is_mine);
    ASSERT_EQ(detail.competitors.size(), 1u);
    EXPECT_EQ(detail.competitors[0].relation, CompetitorRelation::losing_to);
    EXPECT_TRUE(detail.checked_at.has_value());
}

}  // namespace
}  // namespace vorlaquin::engine
