// Declarations of the custom product pages view, its runs and matching searches.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kProductPagesStatusValues[] = {"ok", "not_connected", "not_own",
                                                          "not_apple"};
constexpr Field kProductPageDraftFields[] = {
    {"id", plain("string"), "Local id (`pp_` + 8 hex digits)."},
    {"ascId", nullable("string"), "App Store Connect's id once the page exists there."},
    {"name", plain("string")},
    {"deepLink", nullable("string"), "Deep link opened when the app launches from this page."},
    {"promo", map_of("string"), "Promotional text per language (at most 170 characters)."},
    {"keywords", map_of_list("string"),
     "Search keywords per language (from the live keyword field)."},
    {"screenshotSlots", list("number"),
     "Slots (0-based slide positions) of the app's rendered screenshot\n"
     "design this page shows, in order. Empty: screenshots are left alone."},
    {"updatedAt", nullable("string")},
    {"sentScreenshots", map_of("string"),
     "Per language, a hash of the screenshots last uploaded for this page."},
};
constexpr Field kProductPageInputFields[] = {
    optional_field("id", plain("string"), "Empty or missing: a new page."),
    {"name", plain("string")},
    optional_field("deepLink", plain("string")),
    {"promo", map_of("string")},
    {"keywords", map_of_list("string")},
    {"screenshotSlots", list("number")},
};
constexpr Field kRemotePageLocaleFields[] = {
    {"id", plain("string")},
    {"locale", plain("string")},
    {"promo", nullable("string")},
    {"keywords", list("string")},
    {"screenshotSets", plain("number")},
};
constexpr Field kRemotePageFields[] = {
    {"ascId", plain("string")},
    {"name", plain("string")},
    {"url", nullable("string"), "The shareable App Store link."},
    {"versionId", nullable("string"), "Version id the languages belong to."},
    {"state", nullable("string"),
     "Apple's state of the current version (`PREPARE_FOR_SUBMISSION` ...)."},
    {"live", plain("boolean"), "Some version of the page is on the App Store."},
    {"inReview", plain("boolean"), "Waiting for or in review: Apple locks it."},
    {"deepLink", nullable("string")},
    {"locales", list("RemotePageLocale")},
};
constexpr Field kProductPageRowFields[] = {
    {"page", plain("ProductPageDraft")},
    {"remote", nullable("RemotePage")},
    {"changes", plain("number"),
     "What an upload would change (steps), counted without the screenshots' content."},
};
constexpr Field kProductPagesRunPageFields[] = {
    {"pageId", plain("string")},
    {"name", plain("string")},
    {"steps", list("string"), "What was (or would be) written, one line each."},
    {"notes", list("string"), "Things left out and why (keyword not in the live field ...)."},
    {"failures", list("string")},
};
constexpr Field kProductPagesRunFields[] = {
    {"at", plain("string")},
    {"dryRun", plain("boolean"), "A preview: nothing was changed in the store."},
    {"summary", plain("string")},
    {"pages", list("ProductPagesRunPage")},
};
constexpr Field kProductPagesViewFields[] = {
    {"status", plain("ProductPagesStatus")},
    {"message", nullable("string")},
    {"primaryLocale", plain("string")},
    {"eligible", map_of_list("string"),
     "Keywords Apple accepts per language: the entries of the keyword field\n"
     "of the version on sale."},
    {"hasLiveVersion", plain("boolean"),
     "An App Store version is on sale (pages copy its screenshots)."},
    {"pages", list("ProductPageRow")},
    {"readAt", nullable("string")},
    {"limit", plain("number")},
    {"lastRun", nullable("ProductPagesRun")},
};
constexpr Field kMatchingSearchFields[] = {
    {"phrase", plain("string")},
    {"matched", list("string"), "The chosen keywords the phrase contains."},
    {"rank", nullable("number")},
    {"volume", nullable("number"), "Estimated volume (0-100)."},
    {"difficulty", nullable("number")},
};
constexpr Field kProductPageSearchesFields[] = {
    {"market", nullable("string"),
     "Storefront the phrases were tracked in (lower-case country code)."},
    {"searches", list("MatchingSearch")},
};

constexpr Declaration kProductPagesDeclarations[] = {
    string_union("ProductPagesStatus", kProductPagesStatusValues),
    object("ProductPageDraft", kProductPageDraftFields),
    object("ProductPageInput", kProductPageInputFields),
    object("RemotePageLocale", kRemotePageLocaleFields),
    object("RemotePage", kRemotePageFields),
    object("ProductPageRow", kProductPageRowFields),
    object("ProductPagesRunPage", kProductPagesRunPageFields),
    object("ProductPagesRun", kProductPagesRunFields),
    object("ProductPagesView", kProductPagesViewFields),
    object("MatchingSearch", kMatchingSearchFields),
    object("ProductPageSearches", kProductPageSearchesFields),
};

}  // namespace

std::span<const Declaration> product_pages_declarations() {
    return kProductPagesDeclarations;
}

}  // namespace vorlaquin::engine::api
