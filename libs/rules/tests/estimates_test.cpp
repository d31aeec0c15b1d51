#include "vorlaquin/rules/estimates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorlaquin::rules {
namespace {

AppSummary app(std::string id, std::string name, std::optional<std::string> subtitle,
               std::uint64_t ratings, std::optional<std::uint64_t> installs = std::nullopt,
               Store store = Store::google) {
    AppSummary a;
    a.store = store;
    a.id = std::move(id);
    a.name = std::move(name);
    a.subtitle = std::move(subtitle);
    a.rating_count = ratings;
    a.installs = installs;
    return a;
}

// A result page that owns what its SerpPage view borrows.
struct Page {
    std::string phrase;
    std::vector<std::string> ids;
    std::vector<AppSummary> apps;

    void add(std::string id, std::string name, std::string subtitle, std::uint64_t ratings,
             std::optional<std::uint64_t> installs = std::nullopt, bool with_id = true) {
        if (with_id) ids.push_back(id);
        apps.push_back(app(std::move(id), std::move(name), std::move(subtitle), ratings, installs));
    }
    SerpPage view() const { return {phrase, ids, apps}; }
};

// With the phrase "zebra puzzle": a full match, a match spread over name and subtitle, none.
constexpr const char* kPhrase = "zebra puzzle";
void add_full(Page& p, std::string id, std::uint64_t ratings) {
    p.add(std::move(id), "Zebra Puzzle Deluxe", "", ratings);
}
void add_partial(Page& p, std::string id, std::uint64_t ratings) {
    p.add(std::move(id), "Zebra World", "A puzzle for all", ratings);
}
void add_unrelated(Page& p, std::string id, std::uint64_t ratings) {
    p.add(std::move(id), "Weather Radar", "Forecasts", ratings);
}

TEST(Estimates, EmptyPagesAndPagesWithoutDetails) {
    Page empty{kPhrase};
    EXPECT_EQ(estimate_difficulty(empty.view(), false, {}, 1.0), (SerpEstimate{0, 0}));

    Page ids_only{kPhrase, {"1", "2"}};
    EXPECT_EQ(estimate_difficulty(ids_only.view(), false, {}, 1.0), SerpEstimate{});

    Page unrated{kPhrase};
    add_full(unrated, "1", 0);
    add_partial(unrated, "2", 0);
    EXPECT_EQ(estimate_difficulty(unrated.view(), false, {}, 1.0), (SerpEstimate{0, 0}));
}

TEST(Estimates, VolumeFromFullAndDampedPartialMatches) {
    struct Case {
        const char* what;
        std::vector<std::pair<char, std::uint64_t>> apps;  // f full, p partial, u unrelated
        std::uint8_t volume;
    };
    const std::vector<Case> cases = {
        // A half match of 2000 ratings weighs c = 1000, damped to 250 alone:
        // log10(251) / 7 = 0.3428, squared 0.1175.
        {"one partial", {{'p', 2000}}, 12},
        // c = 1000 and 300 give 250 + 166.67, damped against the other partial value rather than
        // to a plain quarter (which would give 13).
        {"two partials", {{'p', 600}, {'p', 2000}}, 14},
        {"unrelated apps add nothing", {{'u', 5000000}, {'p', 2000}}, 12},
        {"full match counts whole", {{'f', 1000}}, 18},
        {"ten million saturates", {{'f', 10000000}}, 100},
    };
    for (const auto& c : cases) {
        Page page{kPhrase};
        int n = 0;
        for (const auto& [kind, ratings] : c.apps) {
            const std::string id = std::to_string(++n);
            if (kind == 'f') add_full(page, id, ratings);
            if (kind == 'p') add_partial(page, id, ratings);
            if (kind == 'u') add_unrelated(page, id, ratings);
        }
        const SerpEstimate estimate = estimate_difficulty(page.view(), false, {}, 1.0);
        EXPECT_EQ(estimate.volume, c.volume) << c.what;
        EXPECT_TRUE(estimate.difficulty.has_value()) << c.what;
    }
}

TEST(Estimates, ExcludedAppStillUsesOneOfTheFiftyPlaces) {
    Page page{kPhrase};
    for (int i = 1; i <= 60; ++i) {
        const std::string id = "app" + std::to_string(i);
        if (i == 50) {
            add_full(page, id, 1000000);
        } else if (i == 51) {
            add_full(page, id, 10000000);
        } else {
            add_unrelated(page, id, 100);
        }
    }
    const std::vector<std::string> excluded = {"app3"};
    // Only 1000000 counts: log10(1e6 + 1) / 7 = 0.857, squared 0.735. Reading result 51 would
    // give 100.
    EXPECT_EQ(estimate_difficulty(page.view(), false, excluded, 1.0).volume, 73);
    const std::vector<std::string> excluded_match = {"app50"};
    EXPECT_EQ(estimate_difficulty(page.view(), false, excluded_match, 1.0).volume, 0);
}

TEST(Estimates, DifficultyIsTheMatchWeightedMedianOverDensity) {
    Page page{kPhrase};
    add_partial(page, "1", 1000);
    // One app: median 1000, log10(1001) x 100 / 5 = 60.
    EXPECT_EQ(serp_difficulty(page.view(), false, 1.0), (SerpDifficulty{true, 60}));
    // A tenth of the US density makes the same apps count ten times larger.
    EXPECT_EQ(serp_difficulty(page.view(), false, 0.1), (SerpDifficulty{true, 80}));
    EXPECT_EQ(serp_difficulty(page.view(), false, std::nan("")), (SerpDifficulty{true, 60}));
    EXPECT_EQ(serp_difficulty(page.view(), false, 0.0), serp_difficulty(page.view(), false, 0.001));

    // Weights 1 (full match) and 0.25 + 0.25: the full match carries the median.
    Page weighted{kPhrase};
    add_unrelated(weighted, "1", 10);
    add_unrelated(weighted, "2", 20);
    add_full(weighted, "3", 1000000);
    // log10(1e6 + 1) x 20 = 120, limited to 100.
    EXPECT_EQ(serp_difficulty(weighted.view(), false, 1.0).difficulty, 100);
    // Two equal weights: the running weight sits on the half, so the mean of both sizes.
    Page even{kPhrase};
    add_unrelated(even, "1", 0);
    add_unrelated(even, "2", 198);
    // median 99: log10(100) x 20 = 40.
    EXPECT_EQ(serp_difficulty(even.view(), false, 1.0).difficulty, 40);
    // Only the first ten results count.
    for (int i = 0; i < 9; ++i) add_unrelated(even, "x" + std::to_string(i), 0);
    EXPECT_EQ(serp_difficulty(even.view(), false, 1.0).difficulty, 0);
}

TEST(Estimates, AppWeightUsesInstallsOnlyWhenAsked) {
    const AppSummary play = app("a", "A", std::nullopt, 1000, 600000);
    EXPECT_NEAR(app_weight(play, true), 3162.2776601683795, 1e-9);
    EXPECT_EQ(app_weight(play, false), 1000.0);
    const AppSummary installs_only = app("b", "B", std::nullopt, 0, 6000);
    EXPECT_EQ(app_weight(installs_only, true), 100.0);
    const AppSummary apple = app("c", "C", std::nullopt, 1000, std::nullopt, Store::apple);
    EXPECT_EQ(app_weight(apple, true), 1000.0);
}

TEST(Estimates, InputCountsReadTheFirstTenIds) {
    Page page{kPhrase};
    for (int i = 0; i < 25; ++i) page.ids.push_back(std::to_string(i));
    for (int i = 0; i < 10; ++i) {
        page.add(std::to_string(i), "Weather", "", i < 2 ? 0 : 5, std::nullopt, false);
    }
    EXPECT_EQ(estimate_input_counts(page.view(), false), (EstimateCounts{25, 10, 10}));
    EXPECT_EQ(estimate_input_counts(page.view(), true), (EstimateCounts{25, 10, 8}));

    Page small{kPhrase, {"a", "b", "c"}};
    small.add("b", "Weather", "", 3, std::nullopt, false);
    EXPECT_EQ(estimate_input_counts(small.view(), false), (EstimateCounts{3, 3, 1}));
}

TEST(Estimates, RankAndAutocompletePositions) {
    const std::vector<std::string> ids = {"a", "b", "a"};
    EXPECT_EQ(rank_in_results(ids, "a"), 1U);
    EXPECT_EQ(rank_in_results(ids, "b"), 2U);
    EXPECT_EQ(rank_in_results(ids, "A"), std::nullopt);
    EXPECT_EQ(rank_in_results({}, "a"), std::nullopt);

    const std::vector<std::string> suggestions = {"sleep app", "white noise maker", "noise"};
    EXPECT_EQ(autocomplete_position("White  Noise maker ", suggestions), 2U);
    EXPECT_EQ(autocomplete_position("sleep app", suggestions), 1U);
    EXPECT_EQ(autocomplete_position("white", suggestions), std::nullopt);
}

std::vector<AppSummary> apps_with_ratings(const std::vector<std::string>& ids,
                                          const std::vector<std::uint64_t>& ratings) {
    std::vector<AppSummary> apps;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        apps.push_back(app(ids[i], "n", std::nullopt, ratings[i], std::nullopt, Store::apple));
    }
    return apps;
}

TEST(Estimates, SharedAppDensityIsTheMedianRatio) {
    const std::vector<std::string> ids = {"a", "b", "c", "d", "e"};
    const auto reference = apps_with_ratings(ids, {1000, 1000, 1000, 1000, 1000});
    EXPECT_EQ(shared_app_density(apps_with_ratings(ids, {200, 400, 500, 3000, 100}), reference),
              0.4);
    const std::vector<std::string> four = {"a", "b", "c", "d"};
    EXPECT_EQ(shared_app_density(apps_with_ratings(four, {1, 1, 1, 1}), reference), std::nullopt);
    EXPECT_EQ(shared_app_density(apps_with_ratings(ids, {0, 0, 0, 0, 0}), reference), 0.001);
    EXPECT_EQ(shared_app_density(apps_with_ratings(ids, {5000, 5000, 5000, 1, 1}), reference), 1.0);

    // A repeated market app counts once; a reference app of weight 0 gives no ratio.
    const std::vector<std::string> repeated = {"a", "a", "b", "c", "d", "e"};
    auto zero_ref = reference;
    EXPECT_EQ(
        shared_app_density(apps_with_ratings(repeated, {100, 900, 100, 100, 100, 100}), reference),
        0.1);
    zero_ref[4].rating_count = 0;
    EXPECT_EQ(shared_app_density(apps_with_ratings(ids, {100, 100, 100, 100, 100}), zero_ref),
              std::nullopt);

    // Google Play apps are sized with their installs.
    std::vector<AppSummary> play = apps_with_ratings(ids, {1000, 1000, 1000, 1000, 1000});
    for (auto& app : play) {
        app.store = Store::google;
        app.installs = 60000;
    }
    std::vector<AppSummary> play_ref = play;
    for (auto& app : play_ref) app.installs = 6000000;
    EXPECT_NEAR(*shared_app_density(play, play_ref), 0.1, 1e-12);
}

}  // namespace
}  // namespace vorlaquin::rules
