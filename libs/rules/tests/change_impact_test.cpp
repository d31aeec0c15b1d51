#include "vorlaquin/rules/change_impact.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/base/time.hpp"

namespace vorlaquin::rules {
namespace {

Day d(int n) {
    return *parse_day("2025-03-01") + std::chrono::days(n - 1);
}
RankCheck at(int day, std::optional<std::uint32_t> rank) {
    return {d(day), rank.has_value(), rank.value_or(0)};
}

ImpactWindows windows(std::uint32_t days = 7) {
    return {d(1), d(7), d(8), d(14), days};
}

TEST(ChangeImpact, WindowMedianRank) {
    const std::vector<RankCheck> checks = {at(1, 4), at(2, 8), at(3, std::nullopt), at(4, 6),
                                           at(9, 1)};
    EXPECT_EQ(window_median_rank(checks, d(1), d(4)), (WindowRank{true, 6}));
    EXPECT_EQ(window_median_rank(checks, d(2), d(3)), (WindowRank{true, 8}));
    const std::vector<RankCheck> two = {at(1, 4), at(2, std::nullopt)};
    EXPECT_EQ(window_median_rank(two, d(1), d(2)), (WindowRank{true, 4}));
    const std::vector<RankCheck> none = {at(1, std::nullopt), at(2, std::nullopt)};
    EXPECT_EQ(window_median_rank(none, d(1), d(2)), (WindowRank{false, 4294967295U}));
    EXPECT_EQ(window_median_rank(checks, d(5), d(8)), std::nullopt);
    EXPECT_EQ(window_median_rank(checks, d(9), d(9)), (WindowRank{true, 1}));
}

TEST(ChangeImpact, SearchScore) {
    std::vector<ImpactKeyword> keywords = {{"1", "rain", {at(2, 1), at(9, 3)}},
                                           {"2", "only before", {at(3, 2)}}};
    EXPECT_EQ(search_score_impact(keywords, {}, windows()),
              (SearchScoreImpact{100.0, 50.0, -50.0}));
    // Demand 30 at rank 1 and unknown (10) unranked after: 30 / 40 = 75.
    keywords[1].checks = {at(3, 1), at(10, std::nullopt)};
    keywords[0].checks = {at(2, 1), at(9, 1)};
    const std::vector<std::optional<std::uint8_t>> demands = {std::nullopt, 30};
    EXPECT_EQ(search_score_impact(keywords, demands, windows()),
              (SearchScoreImpact{100.0, 25.0, -75.0}));
    const std::vector<ImpactKeyword> unchecked = {{"1", "x", {at(2, 1)}}};
    EXPECT_EQ(search_score_impact(unchecked, {}, windows()), SearchScoreImpact{});
    EXPECT_EQ(days_checked(keywords, d(1), d(7)), 2U);
}

TEST(ChangeImpact, RankWindowAndMovers) {
    const std::vector<std::optional<std::uint32_t>> ranks = {1, 3, 10, 11, std::nullopt};
    const std::vector<double> both = {1, 3, 10, 11};
    EXPECT_EQ(rank_window(ranks, both, 4), (RankWindowSummary{5, 4, 3, 2, 6.5, 4}));
    EXPECT_EQ(rank_window({}, {}, 0), RankWindowSummary{});

    std::vector<KeywordMove> moves;
    const std::pair<const char*, std::int64_t> changes[] = {
        {"b", 3}, {"x", 2}, {"c", 10}, {"a", 3}, {"f", -2}, {"g", -9}, {"h", -3}};
    for (const auto& [label, change] : changes) moves.push_back({label, label, {}, {}, change});
    std::vector<std::string> risers;
    for (const auto& m : top_movers(moves, true)) risers.push_back(m.label);
    EXPECT_EQ(risers, (std::vector<std::string>{"c", "a", "b"}));
    std::vector<std::string> fallers;
    for (const auto& m : top_movers(moves, false)) fallers.push_back(m.label);
    EXPECT_EQ(fallers, (std::vector<std::string>{"g", "h"}));
    std::vector<KeywordMove> many(8, KeywordMove{"k", "k", {}, {}, 5});
    EXPECT_EQ(top_movers(many, true).size(), 5U);
}

TEST(ChangeImpact, MergeDaySpans) {
    const std::vector<ImpactWindows> w = {{d(11), d(12), d(13), d(20), 3},
                                          {d(1), d(5), d(6), d(10), 3},
                                          {d(22), d(23), d(24), d(25), 3}};
    EXPECT_EQ(merge_day_spans(w),
              (std::vector<std::pair<Day, Day>>{{d(1), d(20)}, {d(22), d(25)}}));
    EXPECT_TRUE(merge_day_spans({}).empty());
}

TEST(ChangeImpact, RatingWindow) {
    const std::vector<ImpactRatingPoint> one_day = {{4.7F, 100, d(2)}};
    const auto single = rating_window(one_day, d(1), d(7));
    EXPECT_EQ(single, (RatingWindowSummary{1, 4.7, std::nullopt}));
    const std::vector<ImpactRatingPoint> points = {
        {std::nullopt, 90, d(5)}, {4.5F, 120, d(1)}, {4.2F, 100, d(3)}};
    EXPECT_EQ(rating_window(points, d(1), d(7)), (RatingWindowSummary{3, 4.2, 0.0}));
    EXPECT_EQ(rating_window(points, d(8), d(9)), RatingWindowSummary{});
}

std::vector<TrafficDay> traffic(int from, int to, std::uint64_t downloads, std::uint64_t views) {
    std::vector<TrafficDay> days;
    for (int i = from; i <= to; ++i) days.push_back({1000, views, downloads, d(i)});
    return days;
}

TEST(ChangeImpact, TrafficWindow) {
    std::vector<TrafficDay> days = traffic(1, 5, 10, 20);
    days.push_back({0, 0, 10, d(5)});
    const TrafficWindow w = traffic_window(days, d(1), d(14), 14);
    EXPECT_EQ(w.days_reported, 5U);
    EXPECT_EQ(w.downloads, 60U);
    EXPECT_EQ(w.downloads_per_day, 12.0);
    EXPECT_EQ(w.coverage, ImpactCoverage::partial);
    EXPECT_EQ(w.conversion, 0.6);
    const std::vector<TrafficDay> over = {{0, 100, 150, d(1)}};
    EXPECT_EQ(traffic_window(over, d(1), d(1), 1).conversion, 1.0);
    EXPECT_EQ(traffic_window(over, d(1), d(1), 1).coverage, ImpactCoverage::full);
    EXPECT_EQ(traffic_window(over, d(2), d(3), 1).coverage, ImpactCoverage::none);
}

TEST(ChangeImpact, TrafficSignal) {
    const ImpactWindows w{d(1), d(14), d(15), d(28), 14};
    const auto signal = [&](std::vector<TrafficDay> before, std::vector<TrafficDay> after) {
        before.insert(before.end(), after.begin(), after.end());
        return traffic_impact(before, w).signal;
    };
    EXPECT_EQ(signal(traffic(1, 14, 10, 1000), traffic(15, 28, 11, 1100)), ImpactSignal::up);
    EXPECT_EQ(signal(traffic(1, 14, 10, 1000), traffic(15, 21, 11, 1100)), ImpactSignal::up);
    EXPECT_EQ(signal(traffic(1, 14, 10, 1000), traffic(15, 20, 11, 1000)), ImpactSignal::unknown);
    // 10 a day then 10.5 a day, conversion unknown (few views): flat.
    std::vector<TrafficDay> after = traffic(15, 28, 10, 5);
    for (int i = 0; i < 7; ++i) after[i].downloads = 11;
    EXPECT_EQ(signal(traffic(1, 14, 10, 5), after), ImpactSignal::flat);
    // Fewer than 20 downloads: the downloads signal is unknown, the conversion decides.
    std::vector<TrafficDay> quiet = traffic(1, 14, 0, 10);
    quiet[0].downloads = 1;
    EXPECT_EQ(signal(quiet, traffic(15, 28, 1, 10)), ImpactSignal::up);
    EXPECT_EQ(signal(traffic(1, 14, 0, 0), traffic(15, 28, 1, 0)), ImpactSignal::unknown);
    // Downloads up, conversion down: flat.
    EXPECT_EQ(signal(traffic(1, 14, 10, 100), traffic(15, 28, 20, 400)), ImpactSignal::flat);
    const ImpactWindows short_w{d(1), d(5), d(6), d(10), 5};
    std::vector<TrafficDay> days = traffic(1, 3, 10, 100);
    const auto more = traffic(6, 8, 20, 100);
    days.insert(days.end(), more.begin(), more.end());
    const TrafficImpact impact = traffic_impact(days, short_w);
    EXPECT_EQ(impact.signal, ImpactSignal::up);
    EXPECT_EQ(impact.downloads_change, 1.0);
}

}  // namespace
}  // namespace vorlaquin::rules
