// Declarations of the store reviews view and its query.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kReviewsStateValues[] = {"disconnected", "not_loaded", "ready", "error"};
constexpr std::string_view kReplyFilterValues[] = {"all", "replied", "unreplied"};
constexpr Field kReviewsQueryFields[] = {
    optional_field("days", plain("number"),
                   "Period in days (written in the last N days); 0 or absent = all."),
    optional_field("stars", list("number"), "Star ratings to keep (1–5); absent or empty = all."),
    optional_field("market", plain("string"),
                   "Country code (App Store) or reviewer language (Google Play)."),
    optional_field("replied", plain("ReplyFilter")),
    optional_field("search", plain("string"),
                   "Words in the title or text (case and accents ignored)."),
    optional_field("limit", plain("number"), "Most reviews returned (default 200, at most 1000)."),
};
constexpr Field kReviewReplyViewFields[] = {
    {"body", plain("string")},
    {"state", plain("string"),
     "\"published\" or \"pending_publish\" (App Store review of the reply)."},
    {"updatedAt", nullable("string")},
    {"deletable", plain("boolean"),
     "App Store responses can be deleted; Google Play replies only edited."},
};
constexpr Field kStoreReviewViewFields[] = {
    {"id", plain("string")},
    {"rating", plain("number")},
    {"title", nullable("string")},
    {"body", plain("string")},
    {"author", nullable("string")},
    {"market", nullable("string"), "Country code (App Store) or reviewer language (Google Play)."},
    {"marketLabel", nullable("string")},
    {"appVersion", nullable("string")},
    {"createdAt", plain("string")},
    {"updatedAt", plain("string")},
    {"reply", nullable("ReviewReplyView")},
    {"draft", nullable("string"), "The owner's draft (AI or typed); never sent by itself."},
    {"draftError", nullable("string"), "Why the last draft failed, or what to check in it."},
    {"draftedAt", nullable("string")},
};
constexpr Field kReviewPhraseFields[] = {
    {"phrase", plain("string")},
    {"count", plain("number"), "Reviews it appears in."},
};
constexpr Field kReviewsSummaryFields[] = {
    {"count", plain("number"), "Reviews in the period."},
    {"average", nullable("number")},
    {"unreplied", plain("number")},
    {"stars", list("number"), "Reviews per star rating, index 0 = 1 star."},
    {"lowPhrases", list("ReviewPhrase"), "Frequent phrases in 1–2 star reviews."},
    {"highPhrases", list("ReviewPhrase"), "Frequent phrases in 4–5 star reviews."},
};
constexpr Field kReviewMarketFields[] = {
    {"code", plain("string")},
    {"label", plain("string")},
    {"count", plain("number")},
};
constexpr Field kReviewKeywordIdeaFields[] = {
    {"phrase", plain("string")},
    {"count", plain("number")},
    {"market", plain("string")},
    {"marketLabel", plain("string")},
};
constexpr Field kReviewsViewFields[] = {
    {"projectId", plain("string")},
    {"store", plain("Store")},
    {"state", plain("ReviewsState")},
    {"connected", plain("boolean")},
    {"message", nullable("string")},
    {"syncedAt", nullable("string")},
    {"syncing", plain("boolean"), "A sync is queued or running."},
    {"drafting", list("string"), "Reviews whose reply is being drafted."},
    {"replyLimit", plain("number"), "The store's reply limit in characters."},
    {"historyNote", nullable("string"), "Why history is limited (Google Play shows about a week)."},
    {"supportUrl", nullable("string"), "The only link AI drafts may include."},
    {"days", plain("number"), "The period the summary covers (0 = all)."},
    {"total", plain("number"), "Reviews stored for the app."},
    {"matching", plain("number"),
     "Reviews in the period matching the filters (the list may be capped)."},
    {"summary", plain("ReviewsSummary")},
    {"markets", list("ReviewMarket")},
    {"reviews", list("StoreReviewView")},
    {"ideas", list("ReviewKeywordIdea")},
};

constexpr Declaration kReviewsDeclarations[] = {
    string_union("ReviewsState", kReviewsStateValues),
    string_union("ReplyFilter", kReplyFilterValues),
    object("ReviewsQuery", kReviewsQueryFields),
    object("ReviewReplyView", kReviewReplyViewFields),
    object("StoreReviewView", kStoreReviewViewFields),
    object("ReviewPhrase", kReviewPhraseFields),
    object("ReviewsSummary", kReviewsSummaryFields),
    object("ReviewMarket", kReviewMarketFields),
    object("ReviewKeywordIdea", kReviewKeywordIdeaFields),
    object("ReviewsView", kReviewsViewFields),
};

}  // namespace

std::span<const Declaration> reviews_declarations() {
    return kReviewsDeclarations;
}

}  // namespace vorlaquin::engine::api
