// The AI call log: one `ai_calls` row per request sent to an AI provider, answered or failed, for
// the owner's view of what AI work costs and why it fails. Prompts are never stored; the answer and
// the provider's error detail only while the owner keeps full text (the setting `aiLogFullText`),
// and they are wiped when that switch goes off (`apply_settings`). Rows outlive deleted projects
// and purged jobs until the daily retention drops them (30 days, at most 5000 rows).
//
// Every statement takes the engine's database lock for its own length. Recording never fails
// towards the provider layer: a failure is logged ("could not record an AI call", target
// `engine::ai_calls`) and the call goes unrecorded.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/call_log.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;
class AiCallRecorder;

// What the AI layer's call-log wrapper reports after each request.
using ai::AiCallRecord;

// Writes one row: the error kind by its stored name, texts cut to whole characters (provider 40,
// model 200, task 100, error kind 40, error message 1000), counts clamped to the signed 64-bit
// range, detail and answer only while the recorder keeps full text.
void record_ai_call(AiCallRecorder& recorder, const AiCallRecord& record);

// The filters of the `ai_calls` command; every member optional.
struct AiCallsQuery {
    std::optional<AiProviderId> provider;
    std::optional<std::string> task;        // blank: no filter
    std::optional<std::string> project_id;  // blank: no filter; else a positive id
    std::optional<bool> failed;
    std::optional<std::uint32_t> days;   // 0 counts as 1, at most 3650
    std::optional<std::uint32_t> limit;  // 200 when absent, at most 500
};

struct AiCallEntry {
    std::int64_t id = 0;
    UtcTime started_at;
    std::uint64_t duration_ms = 0;
    AiProviderId provider = AiProviderId::claude_code;
    std::optional<std::string> model;
    std::optional<std::string> task;
    std::string task_label;
    std::optional<std::int64_t> project_id;
    std::optional<std::string> project_name;
    std::optional<std::int64_t> job_id;
    std::optional<std::string> error_kind;
    std::optional<std::string> error_message;
    std::optional<std::string> error_detail;
    std::optional<std::uint64_t> input_tokens;
    std::optional<std::uint64_t> output_tokens;
    std::optional<std::string> answer;
};

struct AiCallTotals {
    AiProviderId provider = AiProviderId::claude_code;
    std::optional<std::string> task;
    std::string task_label;
    std::uint64_t calls = 0;
    std::uint64_t failures = 0;
    std::uint64_t input_tokens = 0;
    std::uint64_t output_tokens = 0;
    std::uint64_t duration_ms = 0;
};

struct AiCallLog {
    std::vector<AiCallEntry> calls;  // newest first
    std::vector<AiCallTotals> totals;
    bool keep_full_text = false;
};

// The display name of an AI task id; an unknown id shows as it is, none as "Other".
std::string ai_task_label(const std::optional<std::string>& task);

// The body of the `ai_calls` command (blocking pool): the matching calls, at most `limit`, and the
// totals over every matching call per provider and task. A bad project id is `invalid_input`.
ApiResult<AiCallLog> query_ai_calls(Engine& engine, const AiCallsQuery& query);

// The wire form: calls, totals, keepFullText, retentionDays (30), maxRows (5000); camelCase
// members, ids as decimal text, times as RFC 3339 UTC text, absent values as null.
nlohmann::ordered_json ai_call_log_json(const AiCallLog& log);

// The body of `ai.calls.clear`: deletes every row.
ApiStatus prune_ai_calls(Engine& engine);

}  // namespace vorlaquin::engine
