// The search terms view: availability, connection, report states, schedule and the markets built
// from the stored statistics.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine::testing {
namespace {

UtcTime view_time(std::string_view text) {
    auto parsed = parse_rfc3339(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(UtcTime{});
}

storage::SearchTermStat view_stat(std::string country, std::string term, std::uint64_t impressions,
                                  std::uint64_t taps) {
    storage::SearchTermStat stat;
    stat.country = std::move(country);
    stat.term = std::move(term);
    stat.keywords = 1;
    stat.impressions = impressions;
    stat.taps = taps;
    return stat;
}

class SearchTermsViewTest : public EngineFixture {
  protected:
    void connect_apple_ads() {
        db([&](storage::Connection& conn) {
            return storage::upsert_popularity_account(conn, storage::PopularitySource::apple_ads,
                                                      "Org", "popularity.a", std::nullopt,
                                                      clock_->now());
        });
    }
    void save_report(std::int64_t project, const storage::SearchTermReport& report,
                     const std::vector<storage::SearchTermStat>& stats = {}) {
        db([&](storage::Connection& conn) {
            return storage::save_search_term_report(conn, project, report, stats);
        });
    }
    std::string id_text(std::int64_t id) { return std::to_string(id); }
};

TEST_F(SearchTermsViewTest, WindowsAndAvailabilityComeFirst) {
    const std::int64_t play = add_project("Play", "com.a.b", Store::google);
    EXPECT_EQ(search_terms_view(*engine_, id_text(play), 14).error().message,
              "Pick 7, 30 or 90 days.");
    EXPECT_EQ(check_search_terms_window(std::nullopt), 30u);
    const auto unsupported = search_terms_view(*engine_, id_text(play), std::nullopt);
    ASSERT_TRUE(unsupported);
    EXPECT_EQ(unsupported->state, SearchTermsState::unsupported);
    EXPECT_EQ(unsupported->days, 30u);
    EXPECT_EQ(unsupported->message,
              "Apple Ads search terms are only available for App Store apps.");

    const std::int64_t apple = add_project("Mine", " 123456 ");
    const auto not_connected = search_terms_view(*engine_, id_text(apple), 7);
    ASSERT_TRUE(not_connected);
    EXPECT_EQ(not_connected->state, SearchTermsState::not_connected);

    connect_apple_ads();
    const auto not_loaded = search_terms_view(*engine_, id_text(apple), 7);
    ASSERT_TRUE(not_loaded);
    EXPECT_EQ(not_loaded->state, SearchTermsState::not_loaded);
    EXPECT_TRUE(not_loaded->stale);
    EXPECT_EQ(not_loaded->next_refresh_at, std::nullopt);
    EXPECT_EQ(not_loaded->campaigns, 0u);
}

TEST_F(SearchTermsViewTest, ReportStatesAndTheirNextRefresh) {
    const std::int64_t apple = add_project("Mine", "123456");
    connect_apple_ads();
    const UtcTime checked = view_time("2025-03-01T10:00:00Z");
    const struct {
        std::optional<UtcTime> fetched_at;
        std::uint32_t campaigns;
        SearchTermsState state;
        std::string next;
    } cases[] = {
        {checked, 0, SearchTermsState::no_campaigns, "2025-03-08T10:00:00Z"},
        {checked, 1, SearchTermsState::ready, "2025-03-02T10:00:00Z"},
        {std::nullopt, 0, SearchTermsState::not_loaded, "2025-03-02T10:00:00Z"},
    };
    for (const auto& c : cases) {
        storage::SearchTermReport report;
        report.days = 30;
        report.campaigns = c.campaigns;
        report.fetched_at = c.fetched_at;
        report.checked_at = checked;
        EXPECT_EQ(next_search_terms_refresh(report), view_time(c.next));
        if (!c.fetched_at) continue;
        save_report(apple, report);
        const auto view = search_terms_view(*engine_, id_text(apple), std::nullopt);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->state, c.state);
        EXPECT_EQ(view->next_refresh_at, view_time(c.next));
    }
}

TEST_F(SearchTermsViewTest, AFetchBecomesStaleAfterOneDay) {
    const std::int64_t apple = add_project("Mine", "123456");
    connect_apple_ads();
    storage::SearchTermReport report;
    report.days = 30;
    report.campaigns = 1;
    report.fetched_at = clock_->now();
    report.checked_at = clock_->now();
    save_report(apple, report);
    clock_->advance(std::chrono::seconds(86'399));
    EXPECT_FALSE(search_terms_view(*engine_, id_text(apple), 30)->stale);
    clock_->advance(std::chrono::seconds(1));
    EXPECT_TRUE(search_terms_view(*engine_, id_text(apple), 30)->stale);
}

TEST_F(SearchTermsViewTest, MarketsSumTheirRowsAndMarkTrackedTerms) {
    const std::int64_t apple = add_project("Mine", "123456");
    connect_apple_ads();
    std::int64_t first = 0;
    db([&](storage::Connection& conn) -> storage::Status {
        VQ_TRY(storage::replace_project_markets(conn, apple, {"us", "de"}));
        first = VQ_TRY(storage::insert_keyword(conn, apple, "Sleep Sounds",
                                               storage::KeywordSource::manual,
                                               storage::Section::idea, clock_->now()))
                    .id;
        VQ_TRY(storage::upsert_term(conn, first, "us", "sleep sounds", storage::TermSource::manual,
                                    clock_->now()));
        return {};
    });
    storage::SearchTermReport report;
    report.days = 30;
    report.campaigns = 2;
    report.fetched_at = clock_->now();
    report.checked_at = clock_->now();
    save_report(apple, report,
                {view_stat("us", "SLEEP sounds", 10, 20), view_stat("us", "", 5, 0),
                 view_stat("de", "", 15, 1), view_stat("gb", "rain", 0, 3)});
    const auto view = search_terms_view(*engine_, id_text(apple), 30);
    ASSERT_TRUE(view) << view.error().message;
    ASSERT_EQ(view->markets.size(), 3u);
    // Equal totals of impressions are listed by country code.
    EXPECT_EQ(view->markets[0].country, "de");
    EXPECT_EQ(view->markets[1].country, "us");
    EXPECT_EQ(view->markets[2].country, "gb");
    EXPECT_TRUE(view->markets[0].terms.empty());
    EXPECT_EQ(view->markets[0].totals, view->markets[0].low_volume);
    const auto& us = view->markets[1];
    EXPECT_TRUE(us.tracked_market);
    EXPECT_EQ(us.name, "United States");
    EXPECT_EQ(us.totals, (SearchTermTotals{15, 20, 0}));
    ASSERT_EQ(us.terms.size(), 1u);
    EXPECT_EQ(us.terms[0].ttr, 1.0);
    EXPECT_TRUE(us.terms[0].tracked);
    EXPECT_EQ(us.terms[0].keyword_id, std::to_string(first));
    EXPECT_EQ(view->markets[2].terms[0].ttr, 0.0);
    EXPECT_FALSE(view->markets[2].tracked_market);
}

TEST(SearchTermsFloorNote, OnlyWhenPhrasesWentUnreported) {
    EXPECT_EQ(popularity_floor_note(5, 5), std::nullopt);
    EXPECT_EQ(popularity_floor_note(3, 5),
              "Apple Ads reported 3 of 5 phrases. The rest are below Apple's popularity floor; "
              "while popularity drives scores, their demand is the estimate capped just under "
              "that floor.");
}

}  // namespace
}  // namespace vorlaquin::engine::testing
