// Payloads of the listing audit and assistant commands (`audit.run` to `assistant.dismiss`),
// variants of `Action` (action.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/payload_records.hpp"

namespace vorlaquin::engine {

struct AuditRun {
    std::string project_id;
    std::optional<AuditRunOptions> options;  // none: every option at its default
    friend bool operator==(const AuditRun&, const AuditRun&) = default;
};
// Hide a competitor from the project's audit, keeping its name and icon for the dismissed list.
struct AuditDismiss {
    std::string project_id;
    std::string app_id;
    std::optional<std::string> name;
    std::optional<std::string> icon_url;
    friend bool operator==(const AuditDismiss&, const AuditDismiss&) = default;
};
struct AuditRestore {
    std::string project_id;
    std::string app_id;
    friend bool operator==(const AuditRestore&, const AuditRestore&) = default;
};
// A hand-added competitor, described by what store search shows of it.
struct AuditCompetitorAdd {
    std::string project_id;
    std::string app_id;
    std::optional<std::string> name;
    std::optional<std::string> subtitle;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    std::optional<std::string> store_url;
    std::optional<std::string> genre;
    std::optional<float> rating;  // may be infinite when sent beyond f32's range
    std::optional<std::uint64_t> rating_count;
    std::optional<std::uint64_t> installs;
    friend bool operator==(const AuditCompetitorAdd&, const AuditCompetitorAdd&) = default;
};
struct AuditCompetitorRemove {
    std::string project_id;
    std::string app_id;
    friend bool operator==(const AuditCompetitorRemove&, const AuditCompetitorRemove&) = default;
};

struct AssistantAsk {
    std::string project_id;
    std::string text;
    AssistantScope scope = AssistantScope::keywords;
    std::optional<AiProviderId> ai;
    friend bool operator==(const AssistantAsk&, const AssistantAsk&) = default;
};
struct AssistantClear {
    std::string project_id;
    friend bool operator==(const AssistantClear&, const AssistantClear&) = default;
};
// `action_ids` none selects every change of the message; an empty list selects none.
struct AssistantApply {
    std::string project_id;
    std::string message_id;
    std::optional<std::vector<std::string>> action_ids;
    friend bool operator==(const AssistantApply&, const AssistantApply&) = default;
};
struct AssistantDismiss {
    std::string project_id;
    std::string message_id;
    std::optional<std::vector<std::string>> action_ids;
    friend bool operator==(const AssistantDismiss&, const AssistantDismiss&) = default;
};

}  // namespace vorlaquin::engine
