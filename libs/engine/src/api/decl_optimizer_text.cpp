// Declarations of the listing optimizer's text work: options and their phrases, the text checks,
// the language drafts, the description and promotional text work and the listing links.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kCoverageFieldValues[] = {
    "title",       "subtitle",         "keywords", "short_description",
    "description", "promotional_text", "none"};
constexpr Field kOptionPhraseFields[] = {
    {"phrase", plain("string")},
    {"volume", nullable("number")},
    {"difficulty", nullable("number")},
    {"popularity", nullable("number")},
    {"rank", nullable("number")},
    {"coveredBy", plain("CoverageField"),
     "Deepest field the phrase needs (its reach weight's tier)."},
    {"fields", list("CoverageField"),
     "Every field holding a word of the phrase, in field order (empty when\n"
     "not covered): \"title\" alone, or \"title\" + \"subtitle\" when the words are\n"
     "split. Explanations attribute the phrase to these fields."},
    {"wordsSplit", plain("boolean"),
     "App Store: covered, but not as the exact phrase in the name or\n"
     "subtitle (its words are spread over the name, subtitle and keyword\n"
     "field). Always false on Google Play."},
    {"chance", nullable("number"),
     "Chance (0–100) that this app reaches the top 10 for the phrase, from its ratings\n"
     "against the phrase's difficulty (an existing rank overrides). None without the\n"
     "bundle's winnability curve or the app's strength."},
};
constexpr std::string_view kListingCheckLevelValues[] = {"error", "warning", "suggestion"};
constexpr std::string_view kListingCheckKindValues[] = {
    "over_limit",          "short_field",      "keyword_room",
    "repeated_word",       "plural_duplicate", "space_after_comma",
    "empty_keyword_entry", "wasted_word",      "competitor_brand",
    "no_tracked_phrase",   "no_hook",          "no_call_to_action",
    "platform_name",       "promotional_claim"};
constexpr Field kListingCheckFields[] = {
    {"field", plain("ListingField")},
    {"level", plain("ListingCheckLevel")},
    {"kind", plain("ListingCheckKind")},
    {"words", list("string"),
     "The words concerned, as written (lower case; brand names as the store lists them)."},
    {"count", nullable("number")},
    {"other", nullable("ListingField"),
     "The other field involved (where a repeated word is first)."},
    {"message", plain("string"), "One plain sentence for the owner."},
};
constexpr Field kTextChecksFields[] = {
    {"current", list("ListingCheck"), "The live main-language listing."},
    {"options", map_of_list("ListingCheck"), "Per option id."},
    {"locales", map_of_list("ListingCheck"), "Per written language (locale)."},
    {"copy", list("ListingCheck"), "The main-language description / promotional text draft."},
};
constexpr Field kListingOptionFields[] = {
    {"id", plain("string")},
    {"label", plain("string")},
    {"recommended", plain("boolean")},
    {"custom", plain("boolean")},
    {"listing", plain("Listing")},
    {"reach", plain("number")},
    {"difficulty", plain("number")},
    {"reachDelta", plain("number")},
    {"difficultyDelta", plain("number")},
    {"expectedReach", nullable("number"),
     "Reach weighted by the app's chance to rank for each phrase: what the option can\n"
     "realistically win. None when not computed (no curve in the bundle, unknown strength)."},
    {"expectedReachDelta", nullable("number")},
    {"rationale", plain("string")},
    {"phrases", list("OptionPhrase")},
    {"problems", list("string"), "rud-eduv validation problems (empty = publishable)."},
};
constexpr Field kLocaleCandidateFields[] = {
    {"phrase", plain("string")},
    {"volume", nullable("number")},
    {"difficulty", nullable("number")},
    {"rank", nullable("number")},
    {"score", nullable("number"),
     "Localization score; `None` when the candidate could not be measured\n"
     "(no volume or difficulty) — such candidates are never picked."},
    {"picked", plain("boolean")},
};
constexpr Field kLocaleCandidatesFields[] = {
    {"keyword", plain("string"), "Core phrase (main locale) these candidates translate."},
    {"options", list("LocaleCandidate")},
};
constexpr std::string_view kLocaleStatusValues[] = {"pending", "ready", "edited"};
constexpr Field kLocaleMetricsFields[] = {
    {"current", nullable("Listing"),
     "Live listing for this locale; `None` = the locale is new in the store."},
    {"reach", nullable("number"),
     "Reach of the draft over the measured candidates (`None`: nothing\n"
     "measured in the test market)."},
    {"currentReach", nullable("number"),
     "Reach of the live listing over the same phrases (0 for a new locale)."},
    {"reachDelta", nullable("number"), "`reach - currentReach`."},
    {"changes", plain("number"),
     "Text fields that differ from the live listing plus keyword-field\n"
     "entries added or removed (a new locale counts everything it fills)."},
    {"changedFields", list("string"),
     "Fields (store field names) whose text differs from the live listing."},
    {"keywordsAdded", list("string")},
    {"keywordsRemoved", list("string")},
};
constexpr Field kLocaleDraftFields[] = {
    {"locale", plain("string")},
    {"market", plain("string"), "Test market (country) the candidates were measured in."},
    {"listing", plain("Listing")},
    {"candidates", list("LocaleCandidates")},
    {"status", plain("LocaleStatus")},
    {"stale", plain("boolean")},
    {"notes", nullable("string")},
    {"metrics", plain("LocaleMetrics"),
     "Computed on every `get_optimizer` from the stored live listings and\n"
     "the measured candidates (not meaningful in the persisted blob)."},
    {"editedFields", literal("ListingField[]"),
     "Fields the owner edited (`optimizer.locale.set`): a new localize run\n"
     "keeps them unless it is asked to redo edited fields."},
};
constexpr std::string_view kCopyFieldValues[] = {"description", "promotional_text"};
constexpr Field kPhraseDensityFields[] = {
    {"phrase", plain("string")},
    {"occurrences", plain("number"),
     "Non-overlapping occurrences (plural-folded, case-insensitive)."},
    {"density", plain("number"), "Share of the text's words taken by this phrase, in percent."},
    {"stuffed", plain("boolean"), "Over the stuffing threshold (density or repeat count)."},
};
constexpr Field kCopyAnalysisFields[] = {
    {"field", plain("CopyField")},
    {"indexed", plain("boolean"),
     "True when the store indexes this field for search (Google full\n"
     "description); Apple's description and promotional text are not indexed."},
    {"chars", plain("number")},
    {"limit", plain("number")},
    {"words", plain("number")},
    {"coveragePct", plain("number"), "Share of target phrases present at least once, in percent."},
    {"phrases", list("PhraseDensity")},
    {"warnings", list("string"), "Human-readable problems (too long, stuffing, missing phrases)."},
};
constexpr Field kListingCopyFields[] = {
    {"description", nullable("string")},
    {"promotionalText", nullable("string")},
    {"publishDescription", plain("boolean")},
    {"publishPromotionalText", plain("boolean")},
    {"descriptionHeld", plain("boolean"),
     "The owner switched publishing the description off: later edits of\n"
     "the draft leave it off (otherwise an edit switches publishing on)."},
    {"promotionalTextHeld", plain("boolean"), "Same for the promotional text."},
    {"targetPhrases", list("string"),
     "Phrases the copy is measured against (defaults to the core phrases,\n"
     "else the best measured phrases)."},
    {"rationale", nullable("string")},
    {"analysis", list("CopyAnalysis"),
     "Analysis of the draft (recomputed on every `get_optimizer`)."},
    {"currentAnalysis", list("CopyAnalysis"),
     "Analysis of the live listing's copy, for comparison."},
};
constexpr Field kListingLinksFields[] = {
    {"whatsNew", nullable("string")},
    {"marketingUrl", nullable("string")},
    {"supportUrl", nullable("string")},
    {"privacyUrl", nullable("string")},
    {"contactEmail", nullable("string")},
    {"allLanguages", plain("boolean"),
     "Apple: write them to every published language, not only the main one."},
    {"publish", plain("boolean"), "Include them in the next publish."},
};

constexpr Declaration kOptimizerTextDeclarations[] = {
    string_union("CoverageField", kCoverageFieldValues),
    object("OptionPhrase", kOptionPhraseFields),
    string_union("ListingCheckLevel", kListingCheckLevelValues),
    string_union("ListingCheckKind", kListingCheckKindValues),
    object("ListingCheck", kListingCheckFields),
    object("TextChecks", kTextChecksFields),
    object("ListingOption", kListingOptionFields),
    object("LocaleCandidate", kLocaleCandidateFields),
    object("LocaleCandidates", kLocaleCandidatesFields),
    string_union("LocaleStatus", kLocaleStatusValues),
    object("LocaleMetrics", kLocaleMetricsFields),
    object("LocaleDraft", kLocaleDraftFields),
    string_union("CopyField", kCopyFieldValues),
    object("PhraseDensity", kPhraseDensityFields),
    object("CopyAnalysis", kCopyAnalysisFields),
    object("ListingCopy", kListingCopyFields),
    object("ListingLinks", kListingLinksFields),
};

}  // namespace

std::span<const Declaration> optimizer_text_declarations() {
    return kOptimizerTextDeclarations;
}

}  // namespace vorlaquin::engine::api
