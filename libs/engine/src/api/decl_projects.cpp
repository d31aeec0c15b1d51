// Declarations of the snapshot: projects, folders, jobs and the settings.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kScheduleValues[] = {"inherit", "off",      "daily",
                                                "weekly",  "biweekly", "monthly"};
constexpr std::string_view kProjectKindValues[] = {"mine", "competitor", "brainstorm"};
constexpr Field kProjectSummaryFields[] = {
    {"id", plain("string")},
    {"store", plain("Store")},
    {"kind", plain("ProjectKind")},
    {"name", plain("string")},
    {"appId", nullable("string")},
    {"iconUrl", nullable("string")},
    {"developer", nullable("string")},
    {"folderId", nullable("string")},
    {"order", big()},
    {"markets", list("string"), "Tracked country codes."},
    {"mainMarket", plain("string")},
    {"brief", nullable("string")},
    {"autoCheck", plain("Schedule")},
    {"keywordCount", plain("number")},
    {"top10Count", plain("number")},
    {"checkedAt", nullable("string")},
    {"busy", plain("boolean")},
    {"checkedPhrases", plain("number"),
     "Distinct (market, phrase) searches of visible keywords that have been\n"
     "checked at least once / never."},
    {"uncheckedPhrases", plain("number")},
    {"auditStep", plain("OptimizerStep"), "Listing audit progress (`idle` = never started)."},
    {"pairedWith", nullable("string"),
     "The other store's version of this app, when the two are linked\n"
     "(shown as one row with a store toggle; each keeps its own keywords)."},
    {"pairSuggestion", nullable("string"),
     "An unlinked project in the other store that looks like the same app\n"
     "(same developer, similar name); the owner confirms or dismisses it."},
};
constexpr Field kFolderFields[] = {
    {"id", plain("string")},
    {"name", plain("string")},
    {"order", big()},
};
constexpr std::string_view kJobKindValues[] = {
    "check",  "popularity", "brainstorm", "suggest", "localize", "optimizer", "publish",
    "import", "resync",     "assistant",  "audit",   "reviews",  "analytics"};
constexpr std::string_view kJobStatusValues[] = {"queued", "running", "done", "failed", "stopped"};
constexpr Field kAiPauseViewFields[] = {
    {"provider", nullable("AiProviderId"), "The AI that ran out of usage."},
    {"message", plain("string")},
    {"resetsAt", nullable("string"),
     "When the provider said its limit resets (`None`: it did not say)."},
    {"resumesAt", plain("string"), "When the job tries again by itself."},
};
constexpr Field kJobFields[] = {
    {"id", plain("string")},
    {"kind", plain("JobKind")},
    {"projectId", nullable("string")},
    {"label", plain("string")},
    {"status", plain("JobStatus")},
    {"done", plain("number")},
    {"total", plain("number")},
    {"etaSeconds", nullable("number")},
    {"startedAt", nullable("string")},
    {"finishedAt", nullable("string")},
    {"error", nullable("string")},
    {"manual", plain("boolean")},
    {"message", nullable("string"), "Latest progress note (e.g. the phrase being checked)."},
    {"pausedUntil", nullable("string"),
     "Set while the store is throttling us; the job resumes by itself."},
    {"aiPause", nullable("AiPauseView"),
     "Set while the job waits for the AI's usage limit (Switch AI, Retry\n"
     "now or Stop; it resumes by itself at `resumesAt`)."},
};
constexpr std::string_view kAiProviderIdValues[] = {
    "claude_code", "codex", "opencode",    "ollama",        "gemini",
    "cursor",      "grok",  "antigravity", "anthropic_api", "openrouter"};
constexpr std::string_view kThemeValues[] = {"system", "light", "dark"};
constexpr std::string_view kCheckSpeedValues[] = {"normal", "fast"};
constexpr std::string_view kMetricDriverValues[] = {"estimate", "popularity"};
constexpr std::string_view kCellDisplayValues[] = {"rank", "estimate", "popularity"};
constexpr std::string_view kEffortValues[] = {"low", "medium", "high"};
constexpr std::string_view kUpdateChannelValues[] = {"stable", "beta"};
constexpr Field kAlertSettingsFields[] = {
    {"enabled", plain("boolean")},
    {"threshold", plain("number"), "Minimum absolute rank move to alert on (`>= N` places)."},
    {"osNotifications", plain("boolean")},
    {"onlyTop", plain("number")},
    {"crossTop3", plain("boolean"), "Alert when a rank enters or leaves the top 3."},
    {"crossTop10", plain("boolean"), "Alert when a rank enters or leaves the top 10."},
    {"confirmDrops", plain("boolean"),
     "Hold a drop alert until the next check confirms it (one-day blips\n"
     "stay quiet; drop alerts arrive a check later). Rises stay immediate."},
};
constexpr Field kSettingsFields[] = {
    {"theme", plain("Theme")},
    {"checkSchedule", plain("Schedule"),
     "Global auto-check schedule (`inherit` is not valid here)."},
    {"checkHour", nullable("number"),
     "Local hour (0–23) automatic checks start at; `None` = spread across\n"
     "the day."},
    {"checkSpeed", plain("CheckSpeed")},
    {"parallelApps", plain("number"), "Projects checked at the same time (1..=4)."},
    {"defaultMarkets", literal("Record<Store, string[]>")},
    {"metricDriver", plain("MetricDriver"),
     "Which metric drives colours, verdicts and opportunity scoring."},
    {"cellDisplay", plain("CellDisplay")},
    {"aiProvider", nullable("AiProviderId")},
    {"aiModel", nullable("string")},
    {"aiBinaryPath", nullable("string"),
     "Pinned installation of the selected provider (`None` = first found)."},
    {"aiEffort", plain("Effort")},
    {"aiConcurrency", plain("number")},
    {"aiFallback", plain("boolean")},
    {"alerts", plain("AlertSettings")},
    {"blurMode", plain("boolean")},
    {"updateChannel", plain("UpdateChannel")},
    {"autoUpdate", plain("boolean")},
    {"onboarded", plain("boolean")},
    {"assistantAutoRunChecks", plain("boolean"),
     "Let the assistant start read-only rank checks without asking (every\n"
     "other proposed change waits for `assistant.apply`). Default off."},
    {"aiLogFullText", plain("boolean"),
     "Keep AI answers and error details in the AI call log for debugging\n"
     "(redacted). Prompts are never kept. Default off; UI-only."},
};
constexpr Field kSnapshotFields[] = {
    {"projects", list("ProjectSummary")},
    {"folders", list("Folder")},
    {"jobs", list("Job")},
    {"settings", plain("Settings")},
};

constexpr Declaration kProjectDeclarations[] = {
    string_union("Schedule", kScheduleValues),
    string_union("ProjectKind", kProjectKindValues),
    object("ProjectSummary", kProjectSummaryFields),
    object("Folder", kFolderFields),
    string_union("JobKind", kJobKindValues),
    string_union("JobStatus", kJobStatusValues),
    object("AiPauseView", kAiPauseViewFields),
    object("Job", kJobFields),
    string_union("AiProviderId", kAiProviderIdValues),
    string_union("Theme", kThemeValues),
    string_union("CheckSpeed", kCheckSpeedValues),
    string_union("MetricDriver", kMetricDriverValues),
    string_union("CellDisplay", kCellDisplayValues),
    string_union("Effort", kEffortValues),
    string_union("UpdateChannel", kUpdateChannelValues),
    object("AlertSettings", kAlertSettingsFields),
    object("Settings", kSettingsFields),
    object("Snapshot", kSnapshotFields),
};

}  // namespace

std::span<const Declaration> project_declarations() {
    return kProjectDeclarations;
}

}  // namespace vorlaquin::engine::api
