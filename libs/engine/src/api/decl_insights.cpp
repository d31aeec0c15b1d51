// Declarations of the dashboard and an app's insights: ranking measures, trends, traffic and
// country scores.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kTopPairFields[] = {
    {"keywordId", plain("string")},
    {"label", plain("string")},
    {"country", plain("string")},
    {"rank", plain("number")},
    {"listing", plain("boolean"), "A listing keyword (false: an idea)."},
};
constexpr Field kOverviewMeasuresFields[] = {
    {"phrases", plain("number"),
     "Market × phrase searches (keyword × market pairs) checked by that day."},
    {"ranked", plain("number")},
    {"top10", plain("number")},
    {"top3", plain("number")},
    {"top10Listing", plain("number"),
     "Of `top10` / `top3`: pairs of listing keywords (the rest are ideas)."},
    {"top3Listing", plain("number")},
    {"topPairs", list("TopPair"),
     "The pairs in the top 10, best rank first (at most 40; the counts are\n"
     "exact). Left out on the dashboard of the MCP server."},
    {"avgRank", nullable("number"), "Mean rank of the ranked phrases (one decimal)."},
    {"visibility", nullable("number"),
     "0–100 (demand-weighted share of search attention, the audit's curve):\n"
     "whole points from 1 up, one decimal below (at least 0.1 when any\n"
     "tracked search shows the app; 0 = none does); null without the scoring\n"
     "bundle, before release or with nothing checked."},
};
constexpr Field kOverviewChangeFields[] = {
    {"days", plain("number")},
    {"visibility", nullable("number"), "Visibility points (one decimal)."},
    {"top10", nullable("number")},
    {"top3", nullable("number")},
    {"avgRank", nullable("number"), "Negative = a better average rank (one decimal)."},
    {"audit", nullable("number"), "Audit score points (from the daily audit history)."},
};
constexpr Field kOverviewPointFields[] = {
    {"day", plain("string")},
    {"visibility", nullable("number"), "As [`OverviewMeasures::visibility`]."},
    {"top10", plain("number")},
    {"phrases", plain("number"), "Phrases checked by that day (0 = no data yet)."},
};
constexpr Field kOverviewTrafficFields[] = {
    {"days", plain("number")},
    {"from", plain("string")},
    {"to", plain("string")},
    {"daysReported", plain("number")},
    {"downloads", plain("number")},
    {"pageViews", plain("number")},
    {"conversionPct", nullable("number"), "Downloads ÷ page views, in percent."},
    {"downloadsChangePct", nullable("number"),
     "Change of downloads per day vs the period before, in percent; null when\n"
     "the store reported under 80 % of the earlier days."},
    {"conversionChangePct", nullable("number"),
     "Relative change of the conversion rate, in percent (same rule)."},
};
constexpr Field kDashboardAppFields[] = {
    {"projectId", plain("string")},
    {"name", plain("string")},
    {"store", plain("Store")},
    {"kind", plain("ProjectKind")},
    {"iconUrl", nullable("string")},
    {"mainMarket", plain("string")},
    {"markets", plain("number")},
    {"checkedAt", nullable("string")},
    {"now", plain("OverviewMeasures")},
    {"audit", nullable("number"), "Latest daily audit total (0–100), null before the first."},
    {"changes", list("OverviewChange"), "One per period: 7, 30 and 90 days."},
    {"trend", list("OverviewPoint"), "Daily, the last 90 days plus today, oldest first."},
    {"trafficConnected", plain("boolean"),
     "`connected`: own app with store analytics set up. `traffic` then has\n"
     "one entry per period (7, 30, 90) once anything was reported."},
    {"traffic", list("OverviewTraffic")},
    {"scores", list("MarketScoreView"),
     "Search score per checked market, main market first, then by potential."},
};
constexpr Field kDashboardViewFields[] = {
    {"today", plain("string")},
    {"periods", list("number")},
    {"visibilityAvailable", plain("boolean"), "The scoring bundle has the visibility curve."},
    {"apps", list("DashboardApp")},
};
constexpr Field kRivalShareFields[] = {
    {"appId", plain("string")},
    {"name", plain("string"), "Its name in the stored results (the id when not listed there)."},
    {"share", plain("number")},
};
constexpr Field kMarketScoreViewFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"asOf", plain("string"), "The newest checked day: the score is as of then."},
    {"score", plain("number"), "0–100, one decimal."},
    {"change7", nullable("number"),
     "Points gained since 7 / 30 days before `asOf`; null when nothing was\n"
     "checked near that day."},
    {"change30", nullable("number")},
    {"shareOfVoice", nullable("number"),
     "Share of voice (0–100, one decimal): our caught demand over that of\n"
     "every app in the latest stored results (top 50) on the same phrases.\n"
     "Only in `get_app_insights`; null on the dashboard or without results."},
    {"rivals", list("RivalShare"),
     "The biggest rivals by share of voice (at most 3), biggest first."},
    {"rivalCount", plain("number"), "Distinct rivals in those results."},
};
constexpr Field kOverviewCountryFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"now", plain("OverviewMeasures")},
    {"change", plain("OverviewChange")},
};
constexpr Field kNearTopPhraseFields[] = {
    {"keywordId", plain("string")},
    {"label", plain("string")},
    {"country", plain("string")},
    {"phrase", plain("string")},
    {"rank", plain("number")},
    {"demand", plain("number"), "Real popularity when known, else the estimated volume."},
    {"demandSource", plain("MetricDriver")},
};
constexpr Field kRankMoveViewFields[] = {
    {"keywordId", plain("string")},
    {"label", plain("string")},
    {"country", plain("string")},
    {"phrase", plain("string")},
    {"before", nullable("number"), "Null = not in the results."},
    {"after", nullable("number")},
    {"change", plain("number"), "Places gained (negative = lost); \"not ranked\" counts as 251."},
    {"demand", plain("number")},
    {"demandSource", plain("MetricDriver")},
};
constexpr Field kAppInsightsViewFields[] = {
    {"projectId", plain("string")},
    {"days", plain("number"), "7 or 30."},
    {"today", plain("string")},
    {"visibilityAvailable", plain("boolean")},
    {"now", plain("OverviewMeasures")},
    {"change", plain("OverviewChange")},
    {"audit", nullable("number")},
    {"trend", list("OverviewPoint"), "Daily, the last 90 days plus today, oldest first."},
    {"countries", list("OverviewCountry"), "Main market first, then by potential."},
    {"scores", list("MarketScoreView"),
     "Search score and share of voice per checked market, in the same order."},
    {"nearTop", list("NearTopPhrase"),
     "Most worth a push first: demand × closeness to the top 10."},
    {"risers", list("RankMoveView"), "Most search attention won / lost first."},
    {"fallers", list("RankMoveView")},
};

constexpr Declaration kInsightsDeclarations[] = {
    object("TopPair", kTopPairFields),
    object("OverviewMeasures", kOverviewMeasuresFields),
    object("OverviewChange", kOverviewChangeFields),
    object("OverviewPoint", kOverviewPointFields),
    object("OverviewTraffic", kOverviewTrafficFields),
    object("DashboardApp", kDashboardAppFields),
    object("DashboardView", kDashboardViewFields),
    object("RivalShare", kRivalShareFields),
    object("MarketScoreView", kMarketScoreViewFields),
    object("OverviewCountry", kOverviewCountryFields),
    object("NearTopPhrase", kNearTopPhraseFields),
    object("RankMoveView", kRankMoveViewFields),
    object("AppInsightsView", kAppInsightsViewFields),
};

}  // namespace

std::span<const Declaration> insights_declarations() {
    return kInsightsDeclarations;
}

}  // namespace vorlaquin::engine::api
