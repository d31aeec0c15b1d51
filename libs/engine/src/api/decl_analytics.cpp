// Declarations of the project kinds and sections that commands take, export formats, and the store
// analytics.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kAddKindValues[] = {"mine", "competitor"};
constexpr std::string_view kKeywordSectionValues[] = {"listing", "idea"};
constexpr std::string_view kExportFormatValues[] = {"csv", "xlsx", "json", "fastlane"};
constexpr std::string_view kAnalyticsSourceIdValues[] = {"search", "browse", "web_referrer",
                                                         "app_referrer", "other"};
constexpr std::string_view kAnalyticsStateValues[] = {
    "disconnected", "needs_setup", "not_loaded", "requested", "pending", "ready", "error"};
constexpr Field kAnalyticsTotalsFields[] = {
    {"impressions", plain("number")},
    {"pageViews", plain("number")},
    {"downloads", plain("number")},
    {"conversionPct", nullable("number"),
     "downloads / pageViews, in percent; null without page views. Not capped:\n"
     "store sheet downloads (search results) have no product page view."},
};
constexpr Field kAnalyticsDayFields[] = {
    {"day", plain("string")},
    {"impressions", plain("number")},
    {"pageViews", plain("number")},
    {"downloads", plain("number")},
};
constexpr Field kAnalyticsSourceFields[] = {
    {"source", plain("AnalyticsSourceId")},
    {"impressions", plain("number")},
    {"pageViews", plain("number"),
     "Product page views (App Store) / store listing visitors (Google Play)."},
    {"downloads", plain("number")},
};
constexpr Field kAnalyticsCountryFields[] = {
    {"country", plain("string"), "Lowercase two-letter code."},
    {"pageViews", plain("number")},
    {"downloads", plain("number")},
    {"conversionPct", nullable("number"),
     "downloads / pageViews, in percent; null without page views. Not capped:\n"
     "store sheet downloads (search results) have no product page view."},
};
constexpr Field kAnalyticsKeywordFields[] = {
    {"keywordId", plain("string")},
    {"label", plain("string")},
    {"rankNow", nullable("number")},
    {"rankThen", nullable("number")},
    {"searchSharePct", plain("number"),
     "Estimated share of search downloads (from rank), in percent."},
};
constexpr Field kAnalyticsSourceDayFields[] = {
    {"day", plain("string")},
    {"source", plain("AnalyticsSourceId")},
    {"pageViews", plain("number")},
    {"downloads", plain("number")},
};
constexpr Field kAnalyticsSearchTermFields[] = {
    {"term", plain("string")},
    {"pageViews", plain("number"), "Store listing visitors from this search."},
    {"downloads", plain("number"), "Installs (store listing acquisitions) from this search."},
    {"conversionPct", nullable("number"),
     "downloads / pageViews, in percent; null without page views. Not capped:\n"
     "store sheet downloads (search results) have no product page view."},
    {"keywordId", nullable("string"), "The keyword that already tracks this phrase, if any."},
};
constexpr std::string_view kAnalyticsHistoryStateValues[] = {"requested", "loading", "ready",
                                                             "failed", "unavailable"};
constexpr Field kAnalyticsHistoryFields[] = {
    {"state", plain("AnalyticsHistoryState")},
    {"message", nullable("string")},
    {"cutoff", nullable("string"),
     "First day the store's ongoing reports own; earlier days come from the backfill."},
};
constexpr Field kStoreAnalyticsFields[] = {
    {"projectId", plain("string")},
    {"connected", plain("boolean"), "A console account covers this app."},
    {"state", plain("AnalyticsState")},
    {"provider", nullable("string"), "\"App Store Connect\" / \"Google Play Console\"."},
    {"days", plain("number")},
    {"totals", plain("AnalyticsTotals")},
    {"previous", nullable("AnalyticsTotals"),
     "The earlier period, over the days that line up with days that have data\n"
     "now; null when under 80 % of those days have data (no delta then)."},
    {"country", nullable("string"),
     "The country the whole report is filtered to (lowercase code), if any."},
    {"countryOptions", list("string"),
     "Countries with data in the period (all of them), most downloads first."},
    {"daily", list("AnalyticsDay")},
    {"sources", list("AnalyticsSource")},
    {"sourceDaily", list("AnalyticsSourceDay"),
     "Page views and downloads per day and source over the period."},
    {"countries", list("AnalyticsCountry"), "Top countries (at most 25) of the period."},
    {"keywords", list("AnalyticsKeyword")},
    {"searchTerms", list("AnalyticsSearchTerm"),
     "Google Play search terms over the period, most installs first."},
    {"searchTermsAvailable", plain("boolean"),
     "The store reports search terms (Google Play exports)."},
    {"history", nullable("AnalyticsHistory"),
     "App Store Connect history backfill (None for Google Play / before the first refresh)."},
    {"impressionsAvailable", plain("boolean"),
     "False when the store does not report impressions (Google Play exports)."},
    {"sourcesAvailable", plain("boolean"),
     "False when the store has not split traffic by source (Google Play before\n"
     "its traffic-source export arrives)."},
    {"message", nullable("string")},
    {"updatedAt", nullable("string")},
    {"stale", plain("boolean"),
     "The cache is older than the refresh interval (the UI refreshes it)."},
};

constexpr Declaration kAnalyticsDeclarations[] = {
    string_union("AddKind", kAddKindValues),
    string_union("KeywordSection", kKeywordSectionValues),
    string_union("ExportFormat", kExportFormatValues),
    string_union("AnalyticsSourceId", kAnalyticsSourceIdValues),
    string_union("AnalyticsState", kAnalyticsStateValues),
    object("AnalyticsTotals", kAnalyticsTotalsFields),
    object("AnalyticsDay", kAnalyticsDayFields),
    object("AnalyticsSource", kAnalyticsSourceFields),
    object("AnalyticsCountry", kAnalyticsCountryFields),
    object("AnalyticsKeyword", kAnalyticsKeywordFields),
    object("AnalyticsSourceDay", kAnalyticsSourceDayFields),
    object("AnalyticsSearchTerm", kAnalyticsSearchTermFields),
    string_union("AnalyticsHistoryState", kAnalyticsHistoryStateValues),
    object("AnalyticsHistory", kAnalyticsHistoryFields),
    object("StoreAnalytics", kStoreAnalyticsFields),
};

}  // namespace

std::span<const Declaration> analytics_declarations() {
    return kAnalyticsDeclarations;
}

}  // namespace vorlaquin::engine::api
