// Declarations of the next actions: items, their links, evidence, metrics and counts.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kActionBandValues[] = {"critical", "high", "medium", "low"};
constexpr std::string_view kActionStatusValues[] = {"open", "snoozed", "done", "dismissed",
                                                    "resolved"};
constexpr std::string_view kActionDoneCheckValues[] = {"confirmed_fixed", "still_firing"};
constexpr std::string_view kActionGoKindValues[] = {"keyword", "studio",   "audit",    "reviews",
                                                    "changes", "rankings", "analytics"};
constexpr Field kActionReviewsGoFields[] = {
    {"stars", list("number"), "Star ratings to show (empty = all)."},
    {"replied", plain("ReplyFilter")},
    {"market", nullable("string"), "One market (country or Google Play language)."},
    {"search", nullable("string"), "Words the review must contain."},
};
constexpr Field kActionGoFields[] = {
    {"kind", plain("ActionGoKind")},
    {"keywordId", nullable("string")},
    {"country", nullable("string")},
    {"eventId", nullable("string")},
    {"reviews", nullable("ActionReviewsGo"),
     "Inbox filters, for `reviews` (absent in actions stored before them)."},
};
constexpr Field kActionEvidenceFields[] = {
    {"label", plain("string")},
    {"value", plain("string")},
};
constexpr Field kActionMetricFields[] = {
    {"label", plain("string")},
    {"text", plain("string")},
    {"value", nullable("number")},
};
constexpr Field kActionItemFields[] = {
    {"id", plain("string"), "The action's fingerprint (stable across recomputation)."},
    {"projectId", plain("string")},
    {"appName", plain("string")},
    {"store", plain("Store")},
    {"rule", plain("string"), "Rule id (`uncovered_phrase`, `push_top10`, ...)."},
    {"title", plain("string"),
     "Plain, imperative (\"Add 'food label scanner' to your subtitle in United States\")."},
    {"why", plain("string"), "One or two sentences with numbers."},
    {"evidence", list("ActionEvidence")},
    {"impact", plain("number"), "0..=100."},
    {"band", plain("ActionBand")},
    {"country", nullable("string"), "Country code, when it is about one market."},
    {"locale", nullable("string"), "Listing locale, when it is about one listing language."},
    {"phrase", nullable("string")},
    {"go", plain("ActionGo")},
    {"status", plain("ActionStatus")},
    {"snoozedUntil", nullable("string")},
    {"doneAt", nullable("string")},
    {"doneCheck", nullable("ActionDoneCheck")},
    {"metricAtDone", nullable("ActionMetric"), "The rule's metric when marked done, and now."},
    {"metricNow", nullable("ActionMetric")},
    {"firing", plain("boolean"), "The rule fires now (false: shown from the last time it did)."},
    {"firstSeen", plain("string")},
    {"lastSeen", plain("string")},
};
constexpr Field kActionCountsFields[] = {
    {"open", plain("number")},      {"snoozed", plain("number")},  {"done", plain("number")},
    {"dismissed", plain("number")}, {"resolved", plain("number")},
};
constexpr Field kActionsViewFields[] = {
    {"projectId", nullable("string"), "`None`: every own app."},
    {"today", plain("string")},
    {"items", list("ActionItem")},
    {"counts", plain("ActionCounts")},
};

constexpr Declaration kActionsDeclarations[] = {
    string_union("ActionBand", kActionBandValues),
    string_union("ActionStatus", kActionStatusValues),
    string_union("ActionDoneCheck", kActionDoneCheckValues),
    string_union("ActionGoKind", kActionGoKindValues),
    object("ActionReviewsGo", kActionReviewsGoFields),
    object("ActionGo", kActionGoFields),
    object("ActionEvidence", kActionEvidenceFields),
    object("ActionMetric", kActionMetricFields),
    object("ActionItem", kActionItemFields),
    object("ActionCounts", kActionCountsFields),
    object("ActionsView", kActionsViewFields),
};

}  // namespace

std::span<const Declaration> actions_declarations() {
    return kActionsDeclarations;
}

}  // namespace vorlaquin::engine::api
