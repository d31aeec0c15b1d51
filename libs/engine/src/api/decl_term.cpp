// Declarations of the keyword detail.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kMatchFieldValues[] = {"title", "subtitle"};
constexpr Field kMatchRangeFields[] = {
    {"field", plain("MatchField")},
    {"start", plain("number")},
    {"end", plain("number")},
};
constexpr Field kTermResultFields[] = {
    {"position", plain("number")},
    {"app", plain("AppSummary")},
    {"relevance", plain("number"), "0, 0.5 or 1."},
    {"isMine", plain("boolean")},
    {"matches", list("MatchRange")},
};
constexpr Field kSearchInfoFields[] = {
    {"phrase", plain("string"), "The exact phrase sent to the store (the market's local phrase)."},
    {"language", plain("string"), "Language code the store was asked to answer in (Play `hl`)."},
    {"resultCount", nullable("number"),
     "Length of the result list the store returned; `None` when the search\n"
     "was stored before the length was kept and its list is gone."},
    {"unsure", plain("boolean"), "A rank jump that a second search could not confirm."},
    {"unsureDays", plain("number"), "Searches in this market's history that were flagged unsure."},
};
constexpr std::string_view kEstimateConfidenceValues[] = {"low", "medium", "high"};
constexpr std::string_view kAutocompleteOutcomeValues[] = {"suggested", "extended", "unsuggested",
                                                           "missing", "off"};
constexpr std::string_view kDensityOriginValues[] = {"native", "measured", "carried", "default"};
constexpr Field kEstimateProvenanceViewFields[] = {
    {"confidence", plain("EstimateConfidence")},
    {"metricsVersion", plain("number"), "Version of the estimate code."},
    {"bundleVersion", nullable("number"),
     "Version of the scoring bundle; `None` when computed without one."},
    {"formula", plain("string"),
     "Both versions in one label, e.g. `\"12.1\"` (bundle.code; `\"–.1\"` without a bundle).\n"
     "For information: bundles also change for prompts."},
    {"scoringFingerprint", nullable("string"),
     "Fingerprint (16 hex digits) of the scoring inputs the estimate read\n"
     "(generic words, autocomplete curves); `None` when not recorded."},
    {"olderFormula", plain("boolean"),
     "Computed under another formula than the one in use now: older estimate\n"
     "code, or a different scoring fingerprint (the number is kept; a new\n"
     "check recomputes it). Prompt-only bundle bumps do not set it."},
    {"computedAt", plain("string")},
    {"resultCount", plain("number"), "Length of the result list the store returned."},
    {"topConsidered", plain("number"),
     "Top results the difficulty reads (up to 10) and how many of them had app details."},
    {"withDetails", plain("number")},
    {"autocomplete", plain("AutocompleteOutcome")},
    {"autocompletePrefix", nullable("number"),
     "Characters typed before the store suggested the phrase (suggested only)."},
    {"autocompletePosition", nullable("number"),
     "1-based position in that suggestion list (suggested only)."},
    {"densityPct", plain("number"),
     "Store density used for the difficulty, as a percent of the US."},
    {"densitySource", plain("DensityOrigin")},
};
constexpr Field kTermDetailFields[] = {
    {"projectId", plain("string")},
    {"keywordId", plain("string")},
    {"label", plain("string")},
    {"market", plain("MarketInfo")},
    {"cell", plain("Cell")},
    {"search", nullable("SearchInfo"),
     "The latest search behind `cell`; `None` before the first check."},
    {"provenance", nullable("EstimateProvenanceView"),
     "How the estimate in `cell` was made; `None` before the first check or\n"
     "when it was not recorded (checked before provenance was kept)."},
    {"top", list("TermResult")},
    {"competitors", list("CompetitorRow"), "Competitors for this keyword in this market."},
    {"checkedAt", nullable("string")},
    {"volatility", nullable("number"),
     "How much the top 10 changes between checks, 0 (the same apps) to 100\n"
     "(new apps every check), over the last 14 days; `None` with fewer than\n"
     "3 checks. From 50 rank drops alert only at twice the usual move."},
};

constexpr Declaration kTermPartDeclarations[] = {
    string_union("MatchField", kMatchFieldValues),
    object("MatchRange", kMatchRangeFields),
    object("TermResult", kTermResultFields),
    object("SearchInfo", kSearchInfoFields),
    string_union("EstimateConfidence", kEstimateConfidenceValues),
    string_union("AutocompleteOutcome", kAutocompleteOutcomeValues),
    string_union("DensityOrigin", kDensityOriginValues),
    object("EstimateProvenanceView", kEstimateProvenanceViewFields),
};

constexpr Declaration kTermDetailDeclarations[] = {
    object("TermDetail", kTermDetailFields),
};

}  // namespace

std::span<const Declaration> term_part_declarations() {
    return kTermPartDeclarations;
}
std::span<const Declaration> term_detail_declarations() {
    return kTermDetailDeclarations;
}

}  // namespace vorlaquin::engine::api
