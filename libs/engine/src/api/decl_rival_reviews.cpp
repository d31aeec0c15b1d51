// Declarations of rival reviews, review insights and public reviews.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kRivalReviewAppFields[] = {
    {"appId", plain("string")},
    {"name", plain("string")},
    {"iconUrl", nullable("string")},
    {"own", plain("boolean"), "The owner's app (read for the comparison)."},
    {"read", plain("number"), "Reviews stored for this market."},
    {"bad", plain("number"), "Of them, rated within the complaint band."},
    {"oldest", nullable("string"), "Oldest and newest stored review (YYYY-MM-DD)."},
    {"newest", nullable("string")},
    {"fetchedAt", nullable("string"), "Last read (RFC 3339) and whether it worked."},
    {"ok", nullable("boolean")},
    {"message", nullable("string")},
};
constexpr Field kRivalQuoteFields[] = {
    {"appId", plain("string")},
    {"rating", plain("number")},
    {"text", plain("string")},
    {"date", plain("string"), "YYYY-MM-DD."},
};
constexpr Field kRivalThemeAppFields[] = {
    {"appId", plain("string")},
    {"count", plain("number")},
};
constexpr std::string_view kThemeStatusValues[] = {"opportunity", "shared"};
constexpr Field kRivalThemeFields[] = {
    {"phrase", plain("string")},
    {"count", plain("number"), "Rival reviews in the band that mention it."},
    {"share", plain("number"),
     "Share of the band's rival reviews that say something (at least 20\n"
     "characters; \"good\" names no theme), 0–100, one decimal."},
    {"apps", list("RivalThemeApp"), "Per rival, most first."},
    {"quotes", list("RivalQuote"), "Up to three reviews that mention it, newest first."},
    {"ownCount", nullable("number"),
     "Complaints only, when the owner's app was read: own complaint reviews\n"
     "that mention it, of `own_bad`."},
    {"status", nullable("ThemeStatus")},
};
constexpr Field kRivalReviewsViewFields[] = {
    {"projectId", plain("string")},
    {"store", plain("Store")},
    {"country", plain("string"), "Country code of the market."},
    {"countryLabel", plain("string")},
    {"language", nullable("string"),
     "Google Play: the reviewer language read (its reviews are per language)."},
    {"countries", list("string"), "Countries the project tracks (the market picker)."},
    {"badMax", plain("number"), "Complaints are reviews rated 1 to this; praise 4 and 5."},
    {"appId", nullable("string"), "The one rival the themes are narrowed to, when asked."},
    {"rivalsFrom", nullable("string"),
     "The market the top rivals came from, when it is not this one (no\n"
     "rank results here yet, so the main market's are used)."},
    {"apps", list("RivalReviewApp")},
    {"rivalBad", plain("number"), "Rival reviews in the complaint band, and in the praise band."},
    {"rivalGood", plain("number")},
    {"ownBad", nullable("number"), "The owner's own complaint reviews (when read)."},
    {"complaints", list("RivalTheme")},
    {"praise", list("RivalTheme")},
    {"fetching", plain("boolean"), "A read is queued or running."},
    {"note", nullable("string"), "Why the view is empty, when it is."},
};
constexpr Field kReviewInsightAppFields[] = {
    {"appId", plain("string")},
    {"name", plain("string")},
    {"developer", nullable("string")},
    {"iconUrl", nullable("string")},
};
constexpr Field kReviewInsightsViewFields[] = {
    {"store", plain("Store")},
    {"country", plain("string")},
    {"countryLabel", plain("string")},
    {"language", nullable("string"), "Google Play: the reviewer language read."},
    {"badMax", plain("number")},
    {"saved", list("ReviewInsightApp"), "Every saved app of the store."},
    {"appIds", list("string"), "The saved apps whose reviews are grouped here."},
    {"againstProjectId", nullable("string"), "The owner's app they are held against, when chosen."},
    {"apps", list("RivalReviewApp"),
     "The grouped apps (and the owner's app first, when chosen) with what was read."},
    {"rivalBad", plain("number"), "Grouped reviews in the complaint band, and in the praise band."},
    {"rivalGood", plain("number")},
    {"ownBad", nullable("number"),
     "The owner's own complaint reviews (when chosen and enough were read)."},
    {"complaints", list("RivalTheme")},
    {"praise", list("RivalTheme")},
    {"fetching", plain("boolean"), "A read of this store and market is queued or running."},
    {"note", nullable("string")},
};
constexpr Field kPublicReviewsQueryFields[] = {
    optional_field("stars", list("number"), "Star ratings to keep (1–5); absent or empty = all."),
    optional_field("phrase", plain("string"),
                   "A theme: only reviews that mention it and say enough to carry one\n"
                   "(the same reviews the theme was counted over)."),
    optional_field("search", plain("string"),
                   "Words in the title or text (case and accents ignored)."),
    optional_field("offset", plain("number"), "Reviews skipped (paging), default 0."),
    optional_field("limit", plain("number"), "Reviews returned (default 50, at most 200)."),
};
constexpr Field kPublicReviewItemFields[] = {
    {"appId", plain("string")},         {"rating", plain("number")},
    {"title", nullable("string")},      {"body", plain("string")},
    {"appVersion", nullable("string")}, {"date", plain("string"), "YYYY-MM-DD."},
};
constexpr Field kPublicReviewsPageFields[] = {
    {"total", plain("number"), "Reviews matching the filters (all pages)."},
    {"offset", plain("number")},
    {"reviews", list("PublicReviewItem")},
};

constexpr Declaration kRivalReviewsDeclarations[] = {
    object("RivalReviewApp", kRivalReviewAppFields),
    object("RivalQuote", kRivalQuoteFields),
    object("RivalThemeApp", kRivalThemeAppFields),
    string_union("ThemeStatus", kThemeStatusValues),
    object("RivalTheme", kRivalThemeFields),
    object("RivalReviewsView", kRivalReviewsViewFields),
    object("ReviewInsightApp", kReviewInsightAppFields),
    object("ReviewInsightsView", kReviewInsightsViewFields),
    object("PublicReviewsQuery", kPublicReviewsQueryFields),
    object("PublicReviewItem", kPublicReviewItemFields),
    object("PublicReviewsPage", kPublicReviewsPageFields),
};

}  // namespace

std::span<const Declaration> rival_reviews_declarations() {
    return kRivalReviewsDeclarations;
}

}  // namespace vorlaquin::engine::api
