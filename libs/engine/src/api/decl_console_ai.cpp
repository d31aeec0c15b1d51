// Declarations of the developer-console accounts and their apps, the AI providers, their models and
// the AI call log, and the keyword-popularity sources.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kConsoleAppFields[] = {
    {"accountId", plain("string")}, {"store", plain("Store")},     {"id", plain("string")},
    {"name", plain("string")},      {"bundleId", plain("string")}, {"iconUrl", nullable("string")},
    {"released", plain("boolean")}, {"tracked", plain("boolean")},
};
constexpr std::string_view kAccountStateValues[] = {"ok", "error", "untested"};
constexpr Field kConsoleAccountFields[] = {
    {"id", plain("string")},
    {"store", plain("Store")},
    {"label", plain("string")},
    {"appCount", plain("number")},
    {"status", plain("AccountState")},
    {"message", nullable("string")},
    {"packages", list("string"),
     "Google Play: the package names saved with the key (Play cannot list\n"
     "a developer's apps). Empty for App Store Connect."},
};
constexpr Field kAiSetupStepFields[] = {
    {"id", plain("string")},
    {"title", plain("string")},
    {"command", nullable("string")},
    {"done", plain("boolean")},
};
constexpr std::string_view kAiInstallSourceValues[] = {"path", "common_dir", "desktop_app"};
constexpr Field kAiInstallationFields[] = {
    {"path", plain("string")},
    {"version", nullable("string")},
    {"source", plain("AiInstallSource")},
    {"active", plain("boolean"), "The copy Vorlaquin uses."},
};
constexpr Field kAiProviderStatusFields[] = {
    {"id", plain("AiProviderId")},
    {"installations", list("AiInstallation"),
     "Every installed copy found (PATH, installer dirs, desktop apps)."},
    {"name", plain("string")},
    {"installed", plain("boolean")},
    {"signedIn", plain("boolean")},
    {"ready", plain("boolean")},
    {"version", nullable("string")},
    {"models", list("string")},
    {"model", nullable("string")},
    {"latencyMs", nullable("number")},
    {"steps", list("AiSetupStep")},
    {"error", nullable("string")},
    {"limitedUntil", nullable("string"),
     "RFC 3339: the provider reported its usage / rate limit and is skipped\n"
     "until then (automatic fallback uses another one)."},
};
constexpr Field kAiModelOptionFields[] = {
    {"id", plain("string")},
    {"label", plain("string"),
     "Name with the price where the provider says it (\"Gemma 4 · Free\")."},
};
constexpr Field kAiCallsQueryFields[] = {
    optional_field("provider", plain("AiProviderId")),
    optional_field("task", plain("string"), "Task id, e.g. `keywords.listing`."),
    optional_field("projectId", plain("string")),
    optional_field("failed", plain("boolean"), "true: failures only; false: answered calls only."),
    optional_field("days", plain("number"), "Last N days (default: everything kept)."),
    optional_field("limit", plain("number"),
                   "Rows returned (default 200, at most 500). Totals cover every match."),
};
constexpr Field kAiCallEntryFields[] = {
    {"id", plain("string")},
    {"startedAt", plain("string")},
    {"durationMs", plain("number")},
    {"provider", plain("AiProviderId")},
    {"model", nullable("string")},
    {"task", nullable("string"),
     "Task id (`connection_test` for Settings › AI › Test); null for ad-hoc calls."},
    {"taskLabel", plain("string")},
    {"projectId", nullable("string")},
    {"projectName", nullable("string"), "Name of the project when it still exists."},
    {"jobId", nullable("string")},
    {"ok", plain("boolean")},
    {"errorKind", nullable("string"),
     "`out_of_usage`, `timeout`, `invalid_output`, ... when it failed."},
    {"errorMessage", nullable("string")},
    {"errorDetail", nullable("string"), "Redacted technical detail; only while full text is kept."},
    {"inputTokens", nullable("number")},
    {"outputTokens", nullable("number")},
    {"answer", nullable("string"), "Redacted answer; only while full text is kept."},
};
constexpr Field kAiCallTotalsFields[] = {
    {"provider", plain("AiProviderId")}, {"task", nullable("string")},
    {"taskLabel", plain("string")},      {"calls", plain("number")},
    {"failures", plain("number")},       {"inputTokens", plain("number")},
    {"outputTokens", plain("number")},   {"durationMs", plain("number")},
};
constexpr Field kAiCallLogFields[] = {
    {"calls", list("AiCallEntry"), "Newest first."},
    {"totals", list("AiCallTotals")},
    {"keepFullText", plain("boolean"),
     "Answers and error details are being kept (Settings `aiLogFullText`)."},
    {"retentionDays", plain("number")},
    {"maxRows", plain("number")},
};
constexpr Field kPopularityProviderStatusFields[] = {
    {"source", plain("PopularitySource")},
    {"store", nullable("Store")},
    {"label", plain("string")},
    {"connected", plain("boolean")},
    {"account", nullable("string")},
    {"lastFetchedAt", nullable("string")},
    {"error", nullable("string")},
};

constexpr Declaration kConsoleAiDeclarations[] = {
    object("ConsoleApp", kConsoleAppFields),
    string_union("AccountState", kAccountStateValues),
    object("ConsoleAccount", kConsoleAccountFields),
    object("AiSetupStep", kAiSetupStepFields),
    string_union("AiInstallSource", kAiInstallSourceValues),
    object("AiInstallation", kAiInstallationFields),
    object("AiProviderStatus", kAiProviderStatusFields),
    object("AiModelOption", kAiModelOptionFields),
    object("AiCallsQuery", kAiCallsQueryFields),
    object("AiCallEntry", kAiCallEntryFields),
    object("AiCallTotals", kAiCallTotalsFields),
    object("AiCallLog", kAiCallLogFields),
    object("PopularityProviderStatus", kPopularityProviderStatusFields),
};

}  // namespace

std::span<const Declaration> console_ai_declarations() {
    return kConsoleAiDeclarations;
}

}  // namespace vorlaquin::engine::api
