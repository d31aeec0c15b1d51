#include <gtest/gtest.h>

#include <array>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/engine/actions/change_impact.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {
namespace {

using std::chrono::days;
using namespace std::chrono_literals;

constexpr Day kImpactToday = Day(std::chrono::year{2024} / 3 / 31);

// A change complete under 14-day windows: its after window ended yesterday.
ChangeWindows impact_complete_windows() {
    return change_windows(kImpactToday - days(15), std::nullopt, 14, kImpactToday, false);
}

rules::RankCheck impact_check(Day day, std::optional<std::uint32_t> rank) {
    return {day, rank.has_value(), rank.value_or(0)};
}

ImpactHistory impact_keyword(std::string key, std::optional<std::uint32_t> before,
                             std::optional<std::uint32_t> after, const ChangeWindows& w) {
    const Day e = w.effective_day;
    return {key, "kw " + key, {impact_check(e - days(3), before), impact_check(e + days(3), after)}};
}

MarketImpactView impact_of(std::span<const ImpactHistory> histories,
                           std::span<const rules::ImpactRatingPoint> ratings = {}) {
    MarketImpactInputs inputs;
    inputs.histories = histories;
    inputs.ratings = ratings;
    return compute_market_impact("us", "United States", inputs, impact_complete_windows());
}

TEST(ChangeImpactWindows, DaysAreNormalisedAndCompleteWhenTheAfterWindowHasPassed) {
    const std::pair<std::optional<std::uint32_t>, std::uint32_t> cases[] = {
        {std::nullopt, 14}, {10, 14}, {14, 14}, {7, 7}, {28, 28}, {0, 14}};
    for (const auto& [given, expected] : cases) EXPECT_EQ(normalize_impact_days(given), expected);

    const Day yesterday = kImpactToday - days(1);
    const auto done = change_windows(yesterday - days(14), std::nullopt, 14, kImpactToday, false);
    EXPECT_TRUE(done.complete);
    EXPECT_EQ(done.windows.after_to, yesterday);
    const auto open = change_windows(yesterday - days(13), std::nullopt, 14, kImpactToday, false);
    EXPECT_FALSE(open.complete);
    // A change of yesterday has an empty after window; the live day moves the windows.
    const auto fresh = change_windows(yesterday, std::nullopt, 14, kImpactToday, false);
    EXPECT_LT(fresh.windows.after_to, fresh.windows.after_from);
    const auto live = change_windows(yesterday - days(20), yesterday - days(2), 7, kImpactToday, false);
    EXPECT_EQ(live.effective_day, yesterday - days(2));
    EXPECT_EQ(live.windows.before_from, yesterday - days(9));
}

TEST(MarketImpact, MovesAreCappedAndUnrankedCountsAs251) {
    const auto w = impact_complete_windows();
    const struct {
        std::optional<std::uint32_t> before, after;
        std::int64_t change;
    } cases[] = {{20, std::nullopt, -231}, {std::nullopt, 3, 248}, {300, 260, 0}};
    for (const auto& c : cases) {
        const std::vector<ImpactHistory> histories = {impact_keyword("7", c.before, c.after, w)};
        const auto view = impact_of(histories);
        const auto& moves = c.change > 0 ? view.ranks.risers : view.ranks.fallers;
        if (c.change == 0) {
            EXPECT_TRUE(view.ranks.risers.empty() && view.ranks.fallers.empty());
            continue;
        }
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].change, c.change);
        EXPECT_EQ(moves[0].before, c.before);
        EXPECT_EQ(moves[0].after, c.after);
        EXPECT_EQ(moves[0].keyword_id, "7");
        EXPECT_EQ(moves[0].country, "us");
    }
}

TEST(MarketImpact, RankSignalAndVerdict) {
    const auto w = impact_complete_windows();
    std::vector<ImpactHistory> histories;
    for (int i = 0; i < 4; ++i) histories.push_back(impact_keyword("c" + std::to_string(i), 20, 10, w));
    for (int i = 0; i < 2; ++i) histories.push_back(impact_keyword("f" + std::to_string(i), 10, 20, w));
    for (int i = 0; i < 4; ++i) histories.push_back(impact_keyword("s" + std::to_string(i), 5, 5, w));
    const auto view = impact_of(histories);
    EXPECT_EQ(view.ranks.before.keywords, 10u);
    EXPECT_EQ(view.ranks.climbed, 4u);
    EXPECT_EQ(view.ranks.fell, 2u);
    EXPECT_EQ(view.ranks.signal, rules::ImpactSignal::up);
    EXPECT_EQ(view.verdict, ImpactVerdict::improved);  // traffic and ratings unknown

    const std::vector<ImpactHistory> two(histories.begin(), histories.begin() + 2);
    EXPECT_EQ(impact_of(two).ranks.signal, rules::ImpactSignal::unknown);
    EXPECT_EQ(impact_of(two).verdict, ImpactVerdict::not_enough_data);
}

TEST(MarketImpact, RatingChangeOfNineHundredthsIsFlat) {
    const auto w = impact_complete_windows();
    const Day e = w.effective_day;
    const struct {
        float before, after;
        rules::ImpactSignal signal;
    } cases[] = {{4.55f, 4.64f, rules::ImpactSignal::flat},
                 {4.5f, 4.6f, rules::ImpactSignal::up},
                 {4.6f, 4.4f, rules::ImpactSignal::down}};
    for (const auto& c : cases) {
        const std::vector<rules::ImpactRatingPoint> series = {{c.before, 100, e - days(2)},
                                                              {c.after, 120, e + days(2)}};
        const auto view = impact_of({}, series);
        EXPECT_EQ(view.ratings.signal, c.signal) << c.before << " -> " << c.after;
        EXPECT_DOUBLE_EQ(*view.ratings.before.average, widen_float(c.before));
    }
}

class ChangeImpactViewTest : public testing::EngineFixture {
  protected:
    std::int64_t impact_project(Store store) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row = storage::new_project_row(store, storage::ProjectKind::mine, "Photo App", "us");
            row.store_app_id = "123";
            const auto id = VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
            VQ_TRY(storage::replace_project_markets(conn, id, {"us", "de"}));
            return id;
        });
    }
    std::int64_t impact_change(std::int64_t project, storage::ChangeKind kind, int days_ago,
                               std::optional<std::string> version,
                               std::optional<std::string> label = std::nullopt) {
        return db([&](storage::Connection& conn) {
            storage::NewChangeEvent event;
            event.kind = kind;
            event.day = utc_day(clock_->now()) - days(days_ago);
            event.version = std::move(version);
            event.label = std::move(label);
            return storage::insert_change_event(conn, project, event, clock_->now());
        });
    }
};

TEST_F(ChangeImpactViewTest, UnreleasedAppStorePublishWaitsForItsRelease) {
    const auto project = impact_project(Store::apple);
    const auto publish = impact_change(project, storage::ChangeKind::publish, 3, "2.1");
    const auto marker = impact_change(project, storage::ChangeKind::manual, 1, std::nullopt, "Promo");
    const std::array<std::optional<std::uint32_t>, 2> impact_days = {10u, std::nullopt};
    for (const auto& days_arg : impact_days) {
        const auto view = build_change_impact_view(*engine_, std::to_string(project), days_arg);
        ASSERT_TRUE(view.has_value()) << view.error().message;
        EXPECT_EQ(view->days, 14u);
        ASSERT_EQ(view->events.size(), 2u);
        EXPECT_EQ(view->events[0].id, marker);  // newest effective day first
        EXPECT_EQ(view->events[0].label, "Promo");
        EXPECT_EQ(view->events[0].verdict, ImpactVerdict::too_early);
        const auto& e = view->events[1];
        EXPECT_EQ(e.id, publish);
        EXPECT_EQ(e.label, "Listing published for version 2.1");
        EXPECT_EQ(e.verdict, ImpactVerdict::waiting_for_release);
        EXPECT_EQ(e.overall.verdict, ImpactVerdict::waiting_for_release);
        ASSERT_EQ(e.markets.size(), 2u);
        for (const auto& m : e.markets) EXPECT_EQ(m.verdict, ImpactVerdict::waiting_for_release);
        EXPECT_EQ(e.markets[0].name, "United States");
        EXPECT_EQ(e.overlaps, std::vector<std::int64_t>{marker});
    }
}

TEST_F(ChangeImpactViewTest, GooglePlayPublishDoesNotWaitAndTheQueryWritesTheView) {
    const auto project = impact_project(Store::google);
    impact_change(project, storage::ChangeKind::publish, 30, "2.1");
    const auto view = build_change_impact_view(*engine_, std::to_string(project), 7);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->events[0].verdict, ImpactVerdict::not_enough_data);

    const auto json = run_query(*engine_, "get_change_impact",
                                {{"projectId", std::to_string(project)}, {"days", 28}});
    ASSERT_TRUE(json.has_value()) << json.error().message;
    EXPECT_EQ((*json)["days"], 28);
    EXPECT_EQ((*json)["trafficConnected"], false);
    EXPECT_TRUE((*json)["trafficThrough"].is_null());
    const auto& event = (*json)["events"][0];
    EXPECT_EQ(event["label"], "Listing published for version 2.1");
    EXPECT_EQ(event["overall"]["name"], "All markets");
    EXPECT_EQ(event["overall"]["ranks"]["signal"], "unknown");
    EXPECT_TRUE(event["overall"]["searchScore"]["before"].is_null());

    const auto missing = build_change_impact_view(*engine_, "999", std::nullopt);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, "not_found");
    EXPECT_EQ(missing.error().message, "project 999 not found");
    EXPECT_EQ(build_change_impact_view(*engine_, "x", std::nullopt).error().code, "invalid_input");
}

}  // namespace
}  // namespace vorlaquin::engine
