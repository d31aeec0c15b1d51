#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/storage/audit_scores.hpp"
#include "vorlaquin/storage/console_accounts.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/store_analytics.hpp"
#include "vorlaquin/storage/terms.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using std::chrono::days;
using OvHistory = std::vector<std::pair<Day, std::optional<std::uint32_t>>>;

constexpr Day kOvDay = Day(std::chrono::year{2025} / 6 / 30);
const std::vector<rules::CurvePoint> kOvCurve{{1, 1.0}, {5, 0.2}};

storage::ProjectRow ov_project(Store store, storage::ProjectKind kind = storage::ProjectKind::mine,
                               std::optional<std::string> app_id = "me") {
    storage::ProjectRow p;
    p.id = 1;
    p.store = store;
    p.kind = kind;
    p.store_app_id = std::move(app_id);
    p.main_country = "de";
    return p;
}

// One keyword of a hand-made board, with one checked term per (country, phrase, history).
storage::BoardKeywordRecord ov_keyword(std::int64_t id, std::string label, storage::Section section,
                                       std::vector<storage::BoardTermRecord> terms) {
    storage::BoardKeywordRecord r;
    r.keyword.id = id;
    r.keyword.label = std::move(label);
    r.keyword.section = section;
    r.terms = std::move(terms);
    return r;
}

storage::BoardTermRecord ov_term(std::string country, std::string phrase,
                                 std::vector<Day> history_days, Day latest,
                                 std::optional<std::uint8_t> volume = std::nullopt) {
    storage::BoardTermRecord t;
    t.country = std::move(country);
    t.phrase = std::move(phrase);
    for (const Day d : history_days) t.history.push_back({d, 4, volume, std::nullopt, {}});
    t.latest = storage::SerpPoint{latest, 4, volume, std::nullopt, {}};
    return t;
}

TEST(OverviewPhraseData, PairsAreOwnedByTheirFirstListingKeywordAndTakeTheLatestCheck) {
    const auto idea = storage::Section::idea;
    const auto listing = storage::Section::listing;
    auto hidden = ov_keyword(1, "Hidden", listing, {ov_term("us", "hidden", {}, kOvDay)});
    hidden.keyword.hidden = true;
    auto unchecked = ov_term("gb", "budget app", {}, kOvDay);
    unchecked.latest.reset();
    const std::vector<storage::BoardKeywordRecord> board = {
        hidden,
        ov_keyword(3, "Budget App", idea,
                   {ov_term("us", "Budget App", {kOvDay - days(5), kOvDay - days(3)}, kOvDay, 30),
                    unchecked}),
        ov_keyword(7, "budget app", listing, {ov_term("us", "budget app", {}, kOvDay)}),
        ov_keyword(9, "BUDGET APP", listing, {ov_term("us", "BUDGET APP", {}, kOvDay)}),
        ov_keyword(11, "once", idea, {ov_term("us", "once", {kOvDay}, kOvDay)}),
    };
    const auto data = phrase_data_from_board(ov_project(Store::apple), board,
                                             MetricDriver::estimate, {}, nullptr);
    ASSERT_EQ(data.records.size(), 2u);
    EXPECT_EQ(data.records[0].keyword_id, 7);
    EXPECT_EQ(data.records[0].label, "budget app");
    EXPECT_EQ(data.records[0].phrase, "Budget App");
    EXPECT_EQ(data.listing_ids, (std::set<std::int64_t>{7}));
    // The history ends three days back; the latest check of today is appended.
    EXPECT_EQ(data.pairs[0].history,
              (OvHistory{{kOvDay - days(5), 4}, {kOvDay - days(3), 4}, {kOvDay, 4}}));
    EXPECT_EQ(data.pairs[0].demand, 30);  // no popularity reading: the estimate
    EXPECT_FALSE(data.has_popularity[0]);
    EXPECT_EQ(data.pairs[1].history.size(), 1u);
}

TEST(OverviewMeasuresTest, VisibilityWeighsDemandOnTheCurve) {
    const struct {
        std::vector<rules::PairHistory> pairs;
        double visibility;
    } cases[] = {
        {{{{{kOvDay, 3}}, 0}}, 60.0},                                   // rank 3 catches 0.6
        {{{{{kOvDay, 1}}, 20}, {{{kOvDay, std::nullopt}}, 20}}, 50.0},  // ranked 1 and unranked
        {{{{{kOvDay, 6}}, 0}}, 0.0},                                    // beyond the last point
    };
    for (const auto& c : cases) {
        const std::vector<PhraseRecord> records(c.pairs.size());
        const auto totals = rules::rank_visibility_on_day(c.pairs, kOvDay, kOvCurve);
        const auto m = measures_on_day(totals, records, c.pairs, {}, kOvDay);
        EXPECT_EQ(m.visibility, c.visibility);
    }
}

TEST(OverviewMeasuresTest, TopPairsAreCutAtFortyWhileTheCountsStayExact) {
    std::vector<PhraseRecord> records;
    std::vector<rules::PairHistory> pairs;
    for (int i = 0; i < 45; ++i) {
        const auto rank = static_cast<std::uint32_t>(1 + i % 10);
        records.push_back({"kw" + std::to_string(100 - i), i % 2 ? "us" : "gb", "p", i});
        pairs.push_back({{{kOvDay, rank}}, 0});
    }
    std::set<std::int64_t> listing;
    for (int i = 0; i < 45; i += 3) listing.insert(i);
    const auto totals = rules::rank_visibility_on_day(pairs, kOvDay, std::nullopt);
    const auto m = measures_on_day(totals, records, pairs, listing, kOvDay);
    EXPECT_EQ(m.top10, 45u);
    EXPECT_EQ(m.top_pairs.size(), 40u);
    EXPECT_EQ(m.top10_listing, 15u);
    EXPECT_EQ(m.top3_listing, 5u);  // ids 0, 30, 21, 12, 42 (ranks 1, 1, 2, 3, 3)
    EXPECT_FALSE(m.visibility.has_value());
    // Rank 1 holds ids 0, 10, 20, 30, 40: ordered by label ("kw100" < "kw60" < ...).
    EXPECT_EQ(m.top_pairs[0].label, "kw100");
    EXPECT_EQ(m.top_pairs[1].label, "kw60");
    EXPECT_EQ(m.top_pairs[4].label, "kw90");
    EXPECT_TRUE(m.top_pairs[0].listing);
}

TEST(OverviewMeasuresTest, ChangeNeedsDataAtTheStartButAuditStandsAlone) {
    const std::vector<rules::PairHistory> pairs = {
        {{{kOvDay - days(7), 8}, {kOvDay, 2}}, 0},
        {{{kOvDay - days(2), 5}}, 0},
    };
    const std::vector<storage::AuditScorePoint> audit = {
        {kOvDay - days(40), 50}, {kOvDay - days(20), 60}, {kOvDay - days(3), 64}};
    // Ranks 2 and 5 now (shares 0.8 and 0.2), rank 8 a week ago (beyond the curve).
    const auto week = measures_change(pairs, kOvCurve, kOvDay, 7, audit);
    EXPECT_EQ(week.days, 7u);
    EXPECT_EQ(week.visibility, 50.0);
    EXPECT_EQ(week.top10, 1);
    EXPECT_EQ(week.top3, 1);
    EXPECT_EQ(week.avg_rank, 3.5 - 8.0);
    EXPECT_EQ(week.audit, 4);
    const auto month = measures_change(pairs, kOvCurve, kOvDay, 30, audit);
    EXPECT_FALSE(month.visibility || month.top10 || month.top3 || month.avg_rank);
    EXPECT_EQ(month.audit, 14);

    const auto trend = measures_trend(pairs, std::nullopt, kOvDay);
    ASSERT_EQ(trend.size(), 91u);
    EXPECT_EQ(trend.front().day, kOvDay - days(90));
    EXPECT_EQ(trend.front().phrases, 0u);
    EXPECT_EQ(trend.back().phrases, 2u);
    EXPECT_EQ(trend.back().top10, 2u);
}

TEST(OverviewTrafficTest, PeriodsConversionAndTheEightyPercentRule) {
    const Day e = kOvDay;
    const auto series_of = [&](int earlier_days, std::uint64_t before_downloads,
                               std::uint64_t downloads, std::uint64_t views) {
        std::vector<rules::TrafficDay> series;
        for (int back = 13; back >= 7; --back) {
            if (13 - back < earlier_days)
                series.push_back({0, 100, before_downloads, e - days(back)});
        }
        for (int back = 6; back >= 0; --back) {
            series.push_back({0, back == 0 ? views : 0, back == 0 ? downloads : 0, e - days(back)});
        }
        return series;
    };
    const struct {
        int earlier_days;
        std::uint64_t downloads, views;
        std::optional<double> conversion;
        bool change;
    } cases[] = {{7, 40, 200, 0.2, true}, {7, 30, 20, 1.0, true}, {5, 40, 200, 0.2, false}};
    for (const auto& c : cases) {
        const auto periods = overview_traffic(series_of(c.earlier_days, 10, c.downloads, c.views));
        ASSERT_EQ(periods.size(), 3u);
        const auto& week = periods[0];
        EXPECT_EQ(week.from, e - days(6));
        EXPECT_EQ(week.to, e);
        EXPECT_EQ(week.days_reported, 7u);
        EXPECT_EQ(week.downloads, c.downloads);
        EXPECT_EQ(week.conversion, c.conversion);
        EXPECT_EQ(week.downloads_change.has_value(), c.change) << c.earlier_days;
        EXPECT_EQ(week.conversion_change.has_value(), c.change) << c.earlier_days;
    }
    EXPECT_TRUE(overview_traffic({}).empty());
}

TEST(OverviewMarketsTest, MainMarketFirstThenPotential) {
    const std::vector<std::string> codes = {"gb", "us", "zz", "de"};
    for (const Store store : {Store::apple, Store::google}) {
        std::vector<std::string> order;
        for (const auto* m : ranked_markets(ov_project(store), codes)) order.push_back(m->country);
        EXPECT_EQ(order, (std::vector<std::string>{"de", "us", "gb"}));
    }
    auto upper = ov_project(Store::apple);
    upper.main_country = "DE";
    EXPECT_EQ(ranked_markets(upper, codes).front()->country, "us");
}

TEST(OverviewMarketsTest, ScoresWeighBoardDemandOverChecksNearTheDay) {
    const auto* us = rules::find_market(Store::apple, "us");
    ASSERT_NE(us, nullptr);
    const auto data_of = [](std::vector<rules::PairHistory> pairs,
                            std::vector<std::optional<std::uint8_t>> demand) {
        PhraseData data;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            data.records.push_back({"kw", "us", "kw", static_cast<std::int64_t>(i)});
        }
        data.pairs = std::move(pairs);
        data.board_demand = std::move(demand);
        data.has_popularity.assign(data.pairs.size(), false);
        return data;
    };
    const std::vector<const rules::MarketInfo*> markets = {us};
    const auto scores = [&](const storage::ProjectRow& project, const PhraseData& data) {
        return market_scores(project, markets, data, kOvDay);
    };
    const auto mine = ov_project(Store::apple);
    const auto half = data_of({{{{kOvDay, 1}}, 0}, {{{kOvDay, std::nullopt}}, 0}}, {40, 40});
    auto rows = scores(mine, half);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 50.0);
    EXPECT_EQ(rows[0].as_of, kOvDay);
    EXPECT_FALSE(rows[0].change7.has_value());
    EXPECT_TRUE(
        scores(ov_project(Store::apple, storage::ProjectKind::brainstorm, std::nullopt), half)
            .empty());
    EXPECT_TRUE(scores(mine, data_of({{{{kOvDay, 1}}, 0}}, {0})).empty());

    // As of the newest day D: a check two days from D - 7 counts, three days does not.
    const Day d = kOvDay;
    const auto near = data_of({{{{d - days(9), 3}, {d, 1}}, 0}}, {std::nullopt});
    EXPECT_EQ(scores(mine, near)[0].change7, 50.0);  // 100 now, 50 (rank 3) then
    const auto far = data_of({{{{d - days(10), 3}, {d, 1}}, 0}}, {std::nullopt});
    EXPECT_FALSE(scores(mine, far)[0].change7.has_value());
}

class OverviewViewTest : public testing::CommandsFixture {
  protected:
    Day ov_today() { return utc_day(clock_->now()); }

    std::int64_t ov_app(Store store, std::string name, std::vector<std::string> markets = {"us"},
                        storage::ProjectKind kind = storage::ProjectKind::mine) {
        return add_project_of(kind, store, "me-" + name, name, std::move(markets));
    }

    std::int64_t ov_keyword_of(std::int64_t project, const std::string& label,
                               storage::Section section = storage::Section::listing) {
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

    void ov_search(Store store, const std::string& phrase, int days_ago,
                   std::vector<std::string> ids) {
        db([&](storage::Connection& conn) {
            std::vector<AppSummary> top;
            for (const auto& id : ids) {
                AppSummary app;
                app.id = id;
                app.name = "Name of " + id;
                top.push_back(std::move(app));
            }
            const Day day = ov_today() - days(days_ago);
            return storage::upsert_snapshot(conn, store, "us", phrase, day, ids, top, 40,
                                            std::nullopt, day_start(day));
        });
    }

    nlohmann::json ov_query(std::string_view method, nlohmann::json params) {
        auto result = run_query(*engine_, method, params);
        EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
        return result ? *result : nlohmann::json();
    }
};

TEST_F(OverviewViewTest, DashboardOrdersByStoreAndSkipsAppsThatFail) {
    const auto a = ov_app(Store::google, "A");
    ov_app(Store::apple, "B");
    ov_app(Store::google, "C");
    const auto d = ov_app(Store::apple, "D");
    ov_keyword_of(d, "notes");
    ov_search(Store::apple, "notes", 0, {"x", "me-D"});
    db([&](storage::Connection& conn) {
        return storage::upsert_audit_score(conn, d, ov_today(), 71);
    });

    const auto idea = add_idea();
    ov_keyword_of(idea, "notes");

    auto view = ov_query("get_dashboard", nlohmann::json::object());
    std::vector<std::string> names;
    for (const auto& app : view["apps"]) names.push_back(app["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "D", "Idea", "A", "C"}));
    // An app idea has its counts but no visibility and no scores.
    const auto& app_idea = view["apps"][2];
    EXPECT_EQ(app_idea["now"]["phrases"], 1);
    EXPECT_TRUE(app_idea["now"]["visibility"].is_null());
    EXPECT_EQ(app_idea["scores"], nlohmann::json::array());
    EXPECT_EQ(view["periods"], nlohmann::json::array({7, 30, 90}));
    EXPECT_EQ(view["visibilityAvailable"], true);  // the bundled scoring data has the rank curve
    const auto& app_d = view["apps"][1];
    EXPECT_EQ(app_d["now"]["phrases"], 1);
    EXPECT_EQ(app_d["now"]["topPairs"][0]["rank"], 2);
    EXPECT_EQ(app_d["audit"], 71);
    EXPECT_EQ(app_d["changes"].size(), 3u);
    EXPECT_EQ(app_d["trend"].size(), 91u);
    EXPECT_EQ(app_d["scores"][0]["score"], 63.1);  // rank 2: 1 / log2(3)
    EXPECT_GT(app_d["now"]["visibility"].get<double>(), 0.0);

    // A stored day that cannot be read fails A's phrase data: A is left out with one warning.
    ov_keyword_of(a, "broken");
    ov_search(Store::google, "broken", 0, {"me-A"});
    db([](storage::Connection& conn) -> storage::Status {
        return conn.execute_batch(
            "UPDATE serp_snapshots SET day = '0000-99-99' WHERE phrase = 'broken'");
    });
    testkit::LogCapture logs;
    view = ov_query("get_dashboard", nlohmann::json::object());
    names.clear();
    for (const auto& app : view["apps"]) names.push_back(app["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "D", "Idea", "C"}));
    const auto warnings = logs.with_message("dashboard skipped an app");
    ASSERT_EQ(warnings.size(), 1u);
}

TEST_F(OverviewViewTest, TrafficIsReadForConnectedOwnAppsOnly) {
    const auto account = db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
        return VQ_TRY(storage::insert_console_account(conn, Store::apple,
                                                      {"Key", "ref", std::nullopt}, clock_->now()))
            .id;
    });
    const auto own = ov_app(Store::apple, "Own");
    const auto rival = ov_app(Store::apple, "Rival", {"us"}, storage::ProjectKind::competitor);
    db([&](storage::Connection& conn) -> storage::Status {
        for (const auto id : {own, rival}) {
            storage::ProjectPatch patch;
            patch.console_account_id = storage::Edit<std::int64_t>::set(account);
            VQ_TRY(storage::update_project_row(conn, id, patch, clock_->now()));
        }
        VQ_TRY(storage::set_project_checked_at(conn, own,
                                               clock_->now() + std::chrono::milliseconds(250)));
        return storage::add_store_analytics(conn, rival,
                                            {{ov_today(), "search", "us", 5, 200, 40}});
    });
    const auto view = ov_query("get_dashboard", nlohmann::json::object());
    EXPECT_EQ(view["apps"][0]["trafficConnected"], true);
    EXPECT_EQ(view["apps"][0]["traffic"], nlohmann::json::array());
    EXPECT_EQ(view["apps"][1]["trafficConnected"], false);
    EXPECT_EQ(view["apps"][0]["checkedAt"], "2023-11-14T22:13:20Z");  // whole seconds
    EXPECT_TRUE(view["apps"][1]["checkedAt"].is_null());
}

TEST_F(OverviewViewTest, AnEmptyDashboardInKeyOrder) {
    const auto view = build_dashboard_view(*engine_);
    ASSERT_TRUE(view.has_value());
    JsonTextSink sink;
    write_dashboard_view(sink, *view);
    EXPECT_EQ(sink.take(), R"({"today":")" + format_day(ov_today()) +
                               R"(","periods":[7,30,90],"visibilityAvailable":true,"apps":[]})");
}

TEST_F(OverviewViewTest, InsightsWindowMovesAndShareOfVoice) {
    const auto p = ov_app(Store::apple, "Mine", {"us", "gb"});
    ov_keyword_of(p, "alpha");
    ov_keyword_of(p, "beta");
    ov_search(Store::apple, "alpha", 7, {"r1", "r2"});
    ov_search(Store::apple, "alpha", 0, {"r1", "r2", "r3", "r4", "me-Mine"});
    ov_search(Store::apple, "beta", 0, {"me-Mine", "rival"});
    const std::string id = std::to_string(p);

    EXPECT_EQ(
        run_query(*engine_, "get_app_insights", {{"projectId", id}, {"days", 14}}).error().message,
        "days must be 7 or 30, not 14");
    const auto view = ov_query("get_app_insights", {{"projectId", id}});
    EXPECT_EQ(view["days"], 7);
    ASSERT_EQ(view["risers"].size(), 1u);
    EXPECT_TRUE(view["risers"][0]["before"].is_null());
    EXPECT_EQ(view["risers"][0]["after"], 5);
    EXPECT_EQ(view["risers"][0]["change"], 246);
    ASSERT_EQ(view["countries"].size(), 2u);
    EXPECT_EQ(view["countries"][0]["country"], "us");
    // A market without phrases keeps its entry; its change has only the window.
    EXPECT_EQ(view["countries"][1]["now"]["phrases"], 0);
    EXPECT_EQ(view["countries"][1]["change"], nlohmann::json({{"days", 7},
                                                              {"visibility", nullptr},
                                                              {"top10", nullptr},
                                                              {"top3", nullptr},
                                                              {"avgRank", nullptr},
                                                              {"audit", nullptr}}));
    ASSERT_EQ(view["scores"].size(), 1u);
    // Board demand 40 on both: own 40/log2(2) + 40/log2(6); rivals r1..r4 on alpha and one on beta.
    EXPECT_EQ(view["scores"][0]["rivalCount"], 5);
    EXPECT_EQ(view["scores"][0]["rivals"][0]["appId"], "r1");
    EXPECT_EQ(view["scores"][0]["rivals"][0]["name"], "Name of r1");
}

TEST_F(OverviewViewTest, ShareOfVoiceCountsOwnAtAnyDepthAndRivalsInTheFirstFifty) {
    const auto p = ov_app(Store::apple, "Mine");
    ov_keyword_of(p, "gamma");
    std::vector<std::string> deep;
    for (int i = 0; i < 60; ++i) deep.push_back("r" + std::to_string(i));
    deep.push_back("me-Mine");
    ov_search(Store::apple, "gamma", 0, deep);
    const auto view =
        ov_query("get_app_insights", {{"projectId", std::to_string(p)}, {"days", 30}});
    ASSERT_EQ(view["scores"].size(), 1u);
    EXPECT_EQ(view["scores"][0]["rivalCount"], 50);
    EXPECT_GT(view["scores"][0]["shareOfVoice"].get<double>(), 0.0);
}

TEST_F(OverviewViewTest, ShareOfVoiceOfTheOwnAppFirstAndARivalThird) {
    const auto p = ov_app(Store::apple, "Mine");
    ov_keyword_of(p, "delta");
    // The own app listed twice takes positions 0 and 1; the rival sits at 2.
    ov_search(Store::apple, "delta", 0, {"me-Mine", "me-Mine", "rival"});
    db([](storage::Connection& conn) -> storage::Status {
        return conn.execute_batch("UPDATE serp_snapshots SET volume = NULL");
    });
    const auto view = ov_query("get_app_insights", {{"projectId", std::to_string(p)}});
    ASSERT_EQ(view["scores"].size(), 1u);
    EXPECT_EQ(view["scores"][0]["shareOfVoice"], 66.7);  // 10 against 10 / log2(4) = 5
    EXPECT_EQ(view["scores"][0]["rivals"][0]["share"], 33.3);
}

TEST_F(OverviewViewTest, PhraseDataIsCachedUntilTheBoardOrTheDriverChanges) {
    const auto p = ov_app(Store::apple, "Mine");
    ov_keyword_of(p, "alpha");
    ov_search(Store::apple, "alpha", 0, {"me-Mine"});
    const auto row = project(p);
    const auto first = load_phrase_data(*engine_, row, ov_today()).value();
    EXPECT_EQ(load_phrase_data(*engine_, row, ov_today()).value(), first);
    EXPECT_NE(load_phrase_data(*engine_, row, ov_today() + days(1)).value(), first);

    const auto again = load_phrase_data(*engine_, row, ov_today()).value();
    ov_keyword_of(p, "beta");
    const auto added = load_phrase_data(*engine_, row, ov_today()).value();
    EXPECT_NE(added, again);
    save_settings({{"metricDriver", "popularity"}});
    EXPECT_NE(load_phrase_data(*engine_, row, ov_today()).value(), added);
}

}  // namespace
}  // namespace vorlaquin::engine
