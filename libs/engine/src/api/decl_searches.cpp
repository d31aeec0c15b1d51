// Declarations of popular searches and the search-term report.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kPopularSearchFields[] = {
    {"phrase", plain("string")},
    {"position", plain("number"),
     "1 = suggested first for the seed (Apple orders hints by search volume)."},
    {"tracked", plain("boolean"), "Already a keyword of the project (when one was given)."},
};
constexpr Field kPopularSearchesFields[] = {
    {"seed", plain("string")},
    {"country", plain("string")},
    {"supported", plain("boolean"), "False on Google Play: no public autocomplete source."},
    {"searches", list("PopularSearch")},
};
constexpr std::string_view kSearchTermsStateValues[] = {"unsupported", "not_connected",
                                                        "not_loaded", "no_campaigns", "ready"};
constexpr Field kSearchTermTotalsFields[] = {
    {"impressions", plain("number")},
    {"taps", plain("number")},
    {"installs", plain("number")},
};
constexpr Field kSearchTermIdeaFields[] = {
    {"term", plain("string")},
    {"impressions", plain("number")},
    {"taps", plain("number")},
    {"installs", plain("number")},
    {"ttr", plain("number"), "Tap-through rate 0–1 (taps / impressions)."},
    {"keyword", nullable("string"), "The bid keyword with the most impressions for this term."},
    {"matchType", nullable("string"), "`EXACT` or `BROAD` (of `keyword`)."},
    {"source", nullable("string"), "`TARGETED` (a bid keyword) or `AUTO` (Search Match)."},
    {"keywords", plain("number"), "How many distinct keywords matched it."},
    {"tracked", plain("boolean"), "A tracked keyword already has this phrase in this market."},
    {"keywordId", nullable("string"),
     "The keyword with this label, when there is one (tracked or not)."},
    {"avoided", plain("boolean"), "On the project's \"don't target\" list."},
};
constexpr Field kSearchTermMarketFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"trackedMarket", plain("boolean"), "One of the project's tracked markets."},
    {"englishSearch", plain("boolean"),
     "People search this store in English (track with the label as-is)."},
    {"totals", plain("SearchTermTotals"), "Every row, low volume included."},
    {"lowVolume", plain("SearchTermTotals"),
     "Terms Apple hides or groups for privacy (too few searches to name)."},
    {"terms", list("SearchTermIdea"), "Most impressions first."},
};
constexpr Field kSearchTermsViewFields[] = {
    {"projectId", plain("string")},
    {"days", plain("number")},
    {"state", plain("SearchTermsState")},
    {"message", nullable("string"),
     "Plain-language note for the state (empty states, why unsupported)."},
    {"error", nullable("string"), "The last refresh failed (older rows, if any, are still shown)."},
    {"warning", nullable("string"),
     "The last refresh skipped some campaigns (named, with Apple's reason)."},
    {"start", nullable("string"),
     "First and last day covered (`YYYY-MM-DD`, the ad account's time zone)."},
    {"end", nullable("string")},
    {"fetchedAt", nullable("string")},
    {"stale", plain("boolean"), "Older than a day: refresh before relying on it."},
    {"refreshing", plain("boolean"), "A refresh of this period is queued or running."},
    {"nextRefreshAt", nullable("string"),
     "When the next automatic refresh is due (loaded periods only, while\n"
     "Apple Ads is connected; RFC 3339)."},
    {"campaigns", plain("number"), "Campaigns promoting the app at the last fetch."},
    {"markets", list("SearchTermMarket"), "Countries with impressions, most impressions first."},
};

constexpr Declaration kSearchesDeclarations[] = {
    object("PopularSearch", kPopularSearchFields),
    object("PopularSearches", kPopularSearchesFields),
    string_union("SearchTermsState", kSearchTermsStateValues),
    object("SearchTermTotals", kSearchTermTotalsFields),
    object("SearchTermIdea", kSearchTermIdeaFields),
    object("SearchTermMarket", kSearchTermMarketFields),
    object("SearchTermsView", kSearchTermsViewFields),
};

}  // namespace

std::span<const Declaration> searches_declarations() {
    return kSearchesDeclarations;
}

}  // namespace vorlaquin::engine::api
