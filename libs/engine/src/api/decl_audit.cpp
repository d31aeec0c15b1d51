// Declarations of the listing audit: its enumerations, one country's results, the run and the view.
// The enumerations that the audit rules score with print the rules' own wire names.
#include "api/tables.hpp"
#include "vorlaquin/rules/audit_scoring.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kAuditToneValues[] = {"good", "warn", "bad"};
constexpr std::string_view kAuditRunStatusValues[] = {"running", "done", "failed", "stopped"};
constexpr Field kAuditRankingsFields[] = {
    {"score", nullable("number")}, {"top10", plain("number")},   {"top30", plain("number")},
    {"found", plain("number")},    {"phrases", plain("number")},
};
constexpr Field kAuditFieldFields[] = {
    {"field", plain("ListingField")},
    {"score", nullable("number")},
    {"holds", list("string"), "Searched words (Play descriptions: phrases) the field holds."},
    {"missing", list("string"), "Searched words (phrases) it could still take, most demand first."},
};
constexpr Field kAuditHeadFields[] = {
    {"phrase", plain("string")},
    {"demand", plain("number")},
    {"position", plain("AuditHeadPosition")},
};
constexpr Field kAuditListingFields[] = {
    {"score", nullable("number")},
    {"fields", list("AuditField")},
    {"head", nullable("AuditHead")},
};
constexpr Field kAuditBestChanceFields[] = {
    {"phrase", plain("string")},
    {"rank", nullable("number")},
    {"demand", plain("number")},
    {"gate", nullable("string")},
    {"beatability", plain("number"), "0–100."},
    {"ease", plain("AuditEase")},
};
constexpr Field kAuditCompetitionFields[] = {
    {"score", nullable("number")},  {"ease", nullable("AuditEase")},
    {"contested", plain("number")}, {"beatable", plain("number")},
    {"top3", plain("number")},      {"bestChance", nullable("AuditBestChance")},
};
constexpr Field kAuditIssueFields[] = {
    {"kind", plain("AuditIssueKind")},   {"severity", plain("AuditSeverity")},
    {"field", nullable("ListingField")}, {"phrase", nullable("string")},
    {"demand", nullable("number")},      {"words", list("string")},
    {"count", nullable("number")},       {"flag", plain("boolean")},
    {"action", plain("AuditActionId")},
};
constexpr Field kAuditPhraseRowFields[] = {
    {"phrase", plain("string")},      {"demand", plain("number")},
    {"rank", nullable("number")},     {"difficulty", nullable("number")},
    {"covered", nullable("boolean")},
};
constexpr Field kAuditCompetitorFactsFields[] = {
    {"releasedAt", nullable("string")},
    {"updatedAt", nullable("string")},
    {"version", nullable("string")},
    {"price", nullable("string")},
};
constexpr Field kAuditCompetitorFields[] = {
    {"app", plain("AppSummary")},
    {"top10", plain("number")},
    {"bestRank", plain("number")},
    {"sameDeveloper", plain("boolean")},
    {"facts", nullable("AuditCompetitorFacts")},
    {"manual", plain("boolean"),
     "Added to the audit by the owner (removable with `audit.competitorRemove`)."},
    {"ahead", plain("number"),
     "Checked phrases where it outranks the owner's app (the owner unranked there, or lower)."},
    {"avgRank", nullable("number"),
     "Mean position over the checked phrases where it shows (None: in none of them)."},
};
constexpr Field kAuditTakeawayFields[] = {
    {"text", plain("string")},
    {"tone", plain("AuditTone")},
    {"action", plain("AuditActionId")},
    {"countries", list("string"), "Summary only: the countries it is about."},
};
constexpr Field kAuditConclusionFields[] = {
    {"headline", plain("string")},
    {"reason", plain("string")},
    {"takeaways", list("AuditTakeaway")},
    {"writtenAt", plain("string")},
};
constexpr Field kAuditWinnableFields[] = {
    {"phrase", plain("string")},  {"demand", plain("number")}, {"difficulty", plain("number")},
    {"rank", nullable("number")}, {"chance", plain("number")},
};
constexpr Field kAuditCountryFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"potential", plain("number"),
     "Market potential 0–10 (one decimal), the weight in the overall score."},
    {"main", plain("boolean")},
    {"localized", plain("boolean"), "The listing read here is in the country's own language."},
    {"locale", nullable("string"), "Listing locale the country shows (None: no listing read)."},
    {"total", nullable("number")},
    {"verdict", nullable("AuditVerdictId")},
    {"rankings", plain("AuditRankings")},
    {"listing", plain("AuditListing")},
    {"competition", plain("AuditCompetition")},
    {"issues", list("AuditIssue")},
    {"top10", list("AuditPhraseRow")},
    {"gaps", list("AuditPhraseRow")},
    {"gapCount", plain("number")},
    {"competitors", list("AuditCompetitor")},
    {"you", nullable("AuditCompetitor"),
     "The owner's own app in the same shape (the pinned \"You\" row; `ahead` is 0)."},
    {"winnable", list("AuditWinnable"),
     "Phrases the app can realistically reach the top 10 for and doesn't yet, best first:\n"
     "the pivot plan (empty without the app's ratings or the bundle's curve)."},
    {"winnableStatus", plain("AuditWinnableStatus"),
     "Why `winnable` is empty (or that it is listed)."},
    {"conclusion", nullable("AuditConclusion")},
    {"conclusionError", nullable("string"),
     "Why the last run wrote no conclusion here (AI not set up, failed)."},
    {"auditedAt", nullable("string"), "When the last run audited this country."},
};
constexpr Field kAuditRunOptionsFields[] = {
    {"countries", nullable_list("string"),
     "Countries to audit (None: every tracked market). Others keep their last audit."},
    {"refetch", plain("boolean"), "Re-read the store listing first."},
    {"moreKeywords", plain("boolean"),
     "Find more keywords first (AI research, steered by the note)."},
    {"recheck", plain("boolean"), "Re-check every phrase (otherwise only never-checked phrases)."},
    {"note", nullable("string"), "Owner note for the AI (≤ 2000 chars)."},
    {"ai", nullable("AiProviderId"), "AI for the conclusions (None: the selected one)."},
    {"useAi", plain("boolean"), "Write AI conclusions (false: scores, issues and lists only)."},
};
constexpr Field kAuditRunViewFields[] = {
    {"status", plain("AuditRunStatus")},
    {"phase", plain("string"), "Last finished phase: start, prepare, conclusions, summary, done."},
    {"options", plain("AuditRunOptions")},
    {"countries", list("string")},
    {"done", list("string"), "Countries this run has finished."},
    {"startedAt", plain("string")},
    {"finishedAt", nullable("string")},
    {"error", nullable("string")},
    {"jobId", nullable("string")},
};
constexpr Field kAuditDismissedFields[] = {
    {"appId", plain("string")},
    {"name", plain("string")},
    {"iconUrl", nullable("string")},
};
constexpr Field kAuditPointFields[] = {
    {"day", plain("string")},
    {"total", plain("number")},
};
constexpr Field kAuditViewFields[] = {
    {"available", plain("boolean"),
     "False when the asset bundle predates audit v2 (update the app data)."},
    {"total", nullable("number"), "Potential-weighted mean of the country totals."},
    {"verdict", nullable("AuditVerdictId")},
    {"demandSource", plain("string"),
     "`popularity` (real data for every measured phrase), `estimate`, or `mixed`."},
    {"mainCountry", plain("string")},
    {"countries", list("AuditCountry"), "Main country first, then by potential."},
    {"history", list("AuditPoint"), "Daily totals, oldest first (last 90 days, current scale)."},
    {"summary", nullable("AuditConclusion"), "Cross-country AI conclusion of the last run."},
    {"run", nullable("AuditRunView")},
    {"dismissed", list("AuditDismissed")},
};

constexpr Declaration kAuditDeclarations[] = {
    string_union("AuditVerdictId", rules::kAuditVerdictWireNames),
    string_union("AuditEase", rules::kAuditEaseWireNames),
    string_union("AuditTone", kAuditToneValues),
    string_union("AuditActionId", rules::kAuditActionIdWireNames),
    string_union("AuditIssueKind", rules::kAuditIssueKindWireNames),
    string_union("AuditSeverity", rules::kAuditSeverityWireNames),
    string_union("AuditHeadPosition", rules::kAuditHeadPositionWireNames),
    string_union("AuditRunStatus", kAuditRunStatusValues),
    object("AuditRankings", kAuditRankingsFields),
    object("AuditField", kAuditFieldFields),
    object("AuditHead", kAuditHeadFields),
    object("AuditListing", kAuditListingFields),
    object("AuditBestChance", kAuditBestChanceFields),
    object("AuditCompetition", kAuditCompetitionFields),
    object("AuditIssue", kAuditIssueFields),
    object("AuditPhraseRow", kAuditPhraseRowFields),
    object("AuditCompetitorFacts", kAuditCompetitorFactsFields),
    object("AuditCompetitor", kAuditCompetitorFields),
    object("AuditTakeaway", kAuditTakeawayFields),
    object("AuditConclusion", kAuditConclusionFields),
    object("AuditWinnable", kAuditWinnableFields),
    string_union("AuditWinnableStatus", rules::kAuditWinnableStatusWireNames),
    object("AuditCountry", kAuditCountryFields),
    object("AuditRunOptions", kAuditRunOptionsFields),
    object("AuditRunView", kAuditRunViewFields),
    object("AuditDismissed", kAuditDismissedFields),
    object("AuditPoint", kAuditPointFields),
    object("AuditView", kAuditViewFields),
};

}  // namespace

std::span<const Declaration> audit_declarations() {
    return kAuditDeclarations;
}

}  // namespace vorlaquin::engine::api
