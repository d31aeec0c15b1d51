// Declarations of the listing optimizer's state: step, run errors, final review, edit history,
// renames, the state itself and the listing patch of `optimizer.locale.set`.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kOptimizerStepValues[] = {"idle",   "scouting",   "options",
                                                     "chosen", "localizing", "ready"};
constexpr std::string_view kOptimizerRunKindValues[] = {"start", "more", "localize"};
constexpr Field kOptimizerRunErrorFields[] = {
    {"kind", plain("OptimizerRunKind")},
    {"message", plain("string")},
    {"at", plain("string"), "RFC 3339."},
};
constexpr Field kLocaleFailureFields[] = {
    {"locale", plain("string")},
    {"reason", plain("string")},
};
constexpr std::string_view kReviewPartValues[] = {"names", "keywords", "copy"};
constexpr std::string_view kReviewSeverityValues[] = {"must", "nice"};
constexpr std::string_view kReviewSourceValues[] = {"names", "risks", "rules"};
constexpr Field kReviewChangeFields[] = {
    {"id", plain("string")},
    {"source", plain("ReviewSource")},
    {"part", plain("ReviewPart")},
    {"locale", plain("string")},
    {"field", plain("ListingField")},
    {"before", plain("string")},
    {"after", plain("string")},
    {"reason", plain("string")},
    {"severity", plain("ReviewSeverity")},
    {"applied", plain("boolean"),
     "The draft holds `after` (false: the fix did not fit and was skipped)."},
    {"undone", plain("boolean"), "Put back by the owner."},
};
constexpr Field kReviewLookFields[] = {
    {"part", plain("ReviewPart")},    {"locale", plain("string")},
    {"field", plain("ListingField")}, {"text", plain("string")},
    {"problem", plain("string")},     {"severity", plain("ReviewSeverity")},
};
constexpr Field kReviewRunFields[] = {
    {"part", plain("ReviewPart")},
    {"at", plain("string"), "RFC 3339."},
    {"locales", plain("number")},
    {"unfinished", list("string"), "Languages a failed AI call left unreviewed."},
    {"error", nullable("string")},
};
constexpr Field kFinalReviewFields[] = {
    {"changes", list("ReviewChange")},
    {"looks", list("ReviewLook")},
    {"runs", list("ReviewRun")},
    {"stale", plain("boolean"), "Drafts were edited after the review ran."},
};
constexpr Field kFieldEditFields[] = {
    {"locale", plain("string")},
    {"field", plain("ListingField")},
    {"before", nullable("string")},
    {"after", nullable("string")},
};
constexpr Field kHistoryStepFields[] = {
    {"label", plain("string")},
    {"edits", list("FieldEdit")},
};
constexpr Field kEditHistoryFields[] = {
    {"undo", list("HistoryStep")},
    {"redo", list("HistoryStep")},
};
constexpr Field kNameRenameFields[] = {
    {"locale", plain("string")},
    {"from", plain("string"), "The name another app already uses."},
    {"to", nullable("string"),
     "The name the owner uploaded instead (`None`: still to pick, see `note`)."},
    {"tried", list("string"), "Names the owner uploaded that were taken too, in order."},
    {"proposals", list("string"),
     "AI-proposed names (1–3; empty when the AI had none), never uploaded\n"
     "without the owner choosing one."},
    {"note", plain("string")},
};
constexpr Field kOptimizerStateFields[] = {
    {"projectId", plain("string")},
    {"store", plain("Store")},
    {"step", plain("OptimizerStep")},
    {"mainLocale", nullable("string")},
    {"mainMarket", nullable("string"), "Test market for the main locale."},
    {"current", plain("Listing")},
    {"options", list("ListingOption")},
    {"chosenOptionId", nullable("string")},
    {"corePhrases", list("string")},
    {"locales", list("LocaleDraft")},
    {"stale", plain("boolean")},
    {"lastPublishedAt", nullable("string")},
    {"lastPublishedVersion", nullable("string")},
    {"rationale", nullable("string")},
    {"copy", plain("ListingCopy"),
     "Description / promotional text work (additive; empty by default)."},
    {"lastError", nullable("OptimizerRunError"),
     "Why the last options / localization run failed (cleared by the next\n"
     "successful run)."},
    {"failedLocales", list("LocaleFailure"),
     "Locales the last localization could not write; finish them with\n"
     "`optimizer.localize { remaining: true }`."},
    {"localizeScope", plain("LocalizeScope"),
     "Scope of the last localization run (\"Finish remaining\" reuses it)."},
    {"links", plain("ListingLinks"),
     "What's New and listing links written on publish (additive; off by default)."},
    {"review", plain("FinalReview"),
     "Last final review of the localized listing (never blocks publishing)."},
    {"history", plain("EditHistory"), "Undo / redo of name and keyword-field edits."},
    {"renames", list("NameRename"),
     "Languages renamed on the last upload because another app uses the name."},
    {"consoleLinked", plain("boolean"),
     "The project is linked to a connected developer account that can edit\n"
     "the app (publishing needs it). Set on every read."},
    {"keywordsUnknown", plain("boolean"),
     "App Store app outside the connected App Store Connect account: its\n"
     "keyword field is private, so reach (and its delta) leaves the keyword\n"
     "field out for the current listing and every option. Set on every read."},
    {"verdict", nullable("string"),
     "One-sentence verdict on the options against the current listing\n"
     "(recommended option, or \"keep your current listing\"), matching the\n"
     "visible option numbers. Also the first paragraph of `rationale`."},
    {"textChecks", plain("TextChecks"),
     "Listing text checks on the live listing, every option, every written\n"
     "language and the copy draft. Set on every read."},
};
constexpr Field kListingPatchFields[] = {
    optional_field("title", plain("string")),
    optional_field("subtitle", plain("string")),
    optional_field("keywords", plain("string")),
    optional_field("shortDescription", plain("string")),
    optional_field("description", plain("string")),
    optional_field("promotionalText", plain("string")),
};

constexpr Declaration kOptimizerStateDeclarations[] = {
    string_union("OptimizerStep", kOptimizerStepValues),
    string_union("OptimizerRunKind", kOptimizerRunKindValues),
    object("OptimizerRunError", kOptimizerRunErrorFields),
    object("LocaleFailure", kLocaleFailureFields),
    string_union("ReviewPart", kReviewPartValues),
    string_union("ReviewSeverity", kReviewSeverityValues),
    string_union("ReviewSource", kReviewSourceValues),
    object("ReviewChange", kReviewChangeFields),
    object("ReviewLook", kReviewLookFields),
    object("ReviewRun", kReviewRunFields),
    object("FinalReview", kFinalReviewFields),
    object("FieldEdit", kFieldEditFields),
    object("HistoryStep", kHistoryStepFields),
    object("EditHistory", kEditHistoryFields),
    object("NameRename", kNameRenameFields),
    object("OptimizerState", kOptimizerStateFields),
    object("ListingPatch", kListingPatchFields),
};

}  // namespace

std::span<const Declaration> optimizer_state_declarations() {
    return kOptimizerStateDeclarations;
}

}  // namespace vorlaquin::engine::api
