// Declarations of the change impact view: change events, their windows and what moved.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kChangeKindValues[] = {"publish", "listing", "version", "manual"};
constexpr std::string_view kImpactVerdictValues[] = {
    "improved", "worse", "no_clear_change", "too_early", "not_enough_data", "waiting_for_release"};
constexpr std::string_view kImpactSignalValues[] = {"up", "down", "flat", "unknown"};
constexpr std::string_view kImpactCoverageValues[] = {"none", "partial", "full"};
constexpr Field kChangeFieldViewFields[] = {
    {"locale", plain("string")},
    {"field", plain("ListingField")},
    {"from", nullable("string")},
    {"to", nullable("string")},
};
constexpr Field kImpactWindowViewFields[] = {
    {"from", plain("string")},
    {"to", plain("string")},
    {"days", plain("number")},
};
constexpr Field kRankWindowViewFields[] = {
    {"keywords", plain("number"), "Keywords checked in both windows (all counts are over these)."},
    {"ranked", plain("number")},
    {"top10", plain("number")},
    {"top3", plain("number")},
    {"medianRank", nullable("number"),
     "Median rank of the keywords ranked in both windows (one decimal)."},
    {"daysChecked", plain("number")},
};
constexpr Field kKeywordMoveViewFields[] = {
    {"keywordId", plain("string")},
    {"label", plain("string")},
    {"country", plain("string"), "Lowercase market code."},
    {"before", nullable("number"), "Typical rank in each window (null = not ranked)."},
    {"after", nullable("number")},
    {"change", plain("number"), "Places gained (negative = lost); \"not ranked\" counts as 251."},
};
constexpr Field kRankImpactViewFields[] = {
    {"before", plain("RankWindowView")}, {"after", plain("RankWindowView")},
    {"climbed", plain("number")},        {"fell", plain("number")},
    {"risers", list("KeywordMoveView")}, {"fallers", list("KeywordMoveView")},
    {"signal", plain("ImpactSignal")},
};
constexpr Field kTrafficWindowViewFields[] = {
    {"daysReported", plain("number")},
    {"coverage", plain("ImpactCoverage")},
    {"impressionsPerDay", nullable("number")},
    {"pageViewsPerDay", nullable("number")},
    {"downloadsPerDay", nullable("number")},
    {"conversionPct", nullable("number"), "Downloads ÷ page views, in percent."},
};
constexpr Field kTrafficImpactViewFields[] = {
    {"before", plain("TrafficWindowView")},
    {"after", plain("TrafficWindowView")},
    {"downloadsChangePct", nullable("number"), "Change of downloads per day, in percent."},
    {"conversionChangePct", nullable("number"),
     "Change of the conversion rate, in percent (relative)."},
    {"signal", plain("ImpactSignal")},
};
constexpr Field kRatingWindowViewFields[] = {
    {"daysRecorded", plain("number")},
    {"average", nullable("number"), "Latest average in the window (stars, two decimals)."},
    {"newPerDay", nullable("number")},
};
constexpr Field kRatingImpactViewFields[] = {
    {"before", plain("RatingWindowView")},
    {"after", plain("RatingWindowView")},
    {"averageChange", nullable("number"), "Stars, two decimals."},
    {"signal", plain("ImpactSignal")},
};
constexpr Field kSearchScoreImpactViewFields[] = {
    {"before", nullable("number")},
    {"after", nullable("number")},
    {"change", nullable("number"), "Points, after − before."},
};
constexpr Field kMarketImpactViewFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"verdict", plain("ImpactVerdict")},
    {"ranks", plain("RankImpactView")},
    {"searchScore", plain("SearchScoreImpactView"),
     "Search score before vs after (not part of the verdict)."},
    {"traffic", plain("TrafficImpactView")},
    {"ratings", plain("RatingImpactView")},
};
constexpr Field kChangeEventViewFields[] = {
    {"id", plain("string")},
    {"kind", plain("ChangeKind")},
    {"day", plain("string"), "UTC day the windows count from: the day it went live when known."},
    {"sentDay", plain("string"), "The day Vorlaquin recorded it (sent, noticed or marked)."},
    {"liveDay", nullable("string"), "App Store publish: the day its version was released."},
    {"label", plain("string"),
     "Plain-English title (\"Listing published\", the owner's own text)."},
    {"note", nullable("string")},
    {"version", nullable("string")},
    {"fields", list("ChangeFieldView")},
    {"editable", plain("boolean"), "Owner markers can be edited and deleted."},
    {"overlaps", list("string"),
     "Other changes within the window: their effects mix into this one."},
    {"before", plain("ImpactWindowView")},
    {"after", plain("ImpactWindowView")},
    {"complete", plain("boolean"), "The after window has fully passed."},
    {"verdict", plain("ImpactVerdict"), "Every market together."},
    {"overall", plain("MarketImpactView")},
    {"markets", list("MarketImpactView"), "Tracked markets, in the project's order."},
};
constexpr Field kChangeImpactViewFields[] = {
    {"projectId", plain("string")},
    {"days", plain("number"), "Days per window (7, 14 or 28)."},
    {"today", plain("string")},
    {"trafficConnected", plain("boolean"),
     "A console covers this app, so store traffic can be compared."},
    {"trafficThrough", nullable("string"), "Last day the store reported traffic for this app."},
    {"events", list("ChangeEventView"), "Newest first."},
};

constexpr Declaration kImpactDeclarations[] = {
    string_union("ChangeKind", kChangeKindValues),
    string_union("ImpactVerdict", kImpactVerdictValues),
    string_union("ImpactSignal", kImpactSignalValues),
    string_union("ImpactCoverage", kImpactCoverageValues),
    object("ChangeFieldView", kChangeFieldViewFields),
    object("ImpactWindowView", kImpactWindowViewFields),
    object("RankWindowView", kRankWindowViewFields),
    object("KeywordMoveView", kKeywordMoveViewFields),
    object("RankImpactView", kRankImpactViewFields),
    object("TrafficWindowView", kTrafficWindowViewFields),
    object("TrafficImpactView", kTrafficImpactViewFields),
    object("RatingWindowView", kRatingWindowViewFields),
    object("RatingImpactView", kRatingImpactViewFields),
    object("SearchScoreImpactView", kSearchScoreImpactViewFields),
    object("MarketImpactView", kMarketImpactViewFields),
    object("ChangeEventView", kChangeEventViewFields),
    object("ChangeImpactView", kChangeImpactViewFields),
};

}  // namespace

std::span<const Declaration> impact_declarations() {
    return kImpactDeclarations;
}

}  // namespace vorlaquin::engine::api
