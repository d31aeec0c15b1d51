#include "vorlaquin/engine/ai/ai_calls.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/storage/ai_calls.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

using nlohmann::ordered_json;
using storage::Connection;
using storage::StorageResult;

constexpr std::string_view kTarget = "engine::ai_calls";
constexpr std::uint32_t kDefaultLimit = 200;
constexpr std::uint32_t kMaxLimit = 500;
constexpr std::uint32_t kMaxDays = 3650;

constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kTaskLabels{{
    {"copy", "Rewrite listing copy"},
    {"audit", "Audit"},
    {"creative", "Event copy"},
    {"assistant", "Assistant"},
    {"review.names", "Listing review: names"},
    {"review.risks", "Listing review: risks"},
    {"review_reply", "Review reply draft"},
    {"keywords.niche", "Brainstorm"},
    {"localize.write", "Localize: write listing"},
    {"connection_test", "Connection test"},
    {"optimizer.scout", "Optimizer: pick phrases"},
    {"keywords.listing", "Keyword ideas from the listing"},
    {"localize.keywords", "Localize keywords"},
    {"optimizer.compose", "Optimizer: write options"},
    {"localize.translate", "Translate description"},
    {"names.alternatives", "App name ideas"},
    {"localize.candidates", "Localize: phrase candidates"},
    {"screenshots.headings", "Screenshot headings"},
    {"screenshots.translate", "Translate screenshot headings"},
}};

std::optional<std::uint64_t> clamp_count(std::optional<std::uint64_t> n) {
    if (!n) return std::nullopt;
    return std::min<std::uint64_t>(*n, INT64_MAX);
}

std::optional<AiProviderId> provider_of(std::string_view text) {
    auto id = parse_ai_provider_id(text);
    if (!id) return std::nullopt;
    return *id;
}

std::string provider_text(AiProviderId id) {
    return std::string(wire::wire_name(id));
}

template <class T, class F>
ordered_json or_null(const std::optional<T>& value, F&& write) {
    return value ? ordered_json(write(*value)) : ordered_json(nullptr);
}

std::string decimal(std::int64_t id) {
    return std::to_string(id);
}

struct QueryRows {
    std::map<std::int64_t, std::string> project_names;
    std::vector<storage::AiCallRow> rows;
    std::vector<storage::AiCallTotal> totals;
};

}  // namespace

void record_ai_call(AiCallRecorder& recorder, const AiCallRecord& record) {
    const bool keep = recorder.keep_full_text();
    storage::NewAiCall call;
    call.started_at = std::chrono::floor<std::chrono::milliseconds>(record.started_at);
    call.duration_ms = std::min<std::uint64_t>(record.duration_ms, INT64_MAX);
    call.provider = provider_text(record.provider);
    call.model = record.model;
    call.task = record.task;
    call.project_id = record.project_id;
    call.job_id = record.job_id;
    if (record.error_kind) {
        call.error_kind = std::string(ai::ai_error_kind_name(*record.error_kind));
    }
    call.error_message = record.error_message;
    if (keep) {
        call.error_detail = record.error_detail;
        call.answer = record.answer;
    }
    call.input_tokens = clamp_count(record.input_tokens);
    call.output_tokens = clamp_count(record.output_tokens);
    auto written = recorder.db().writer->lock().and_then(
        [&](auto guard) { return storage::insert_ai_call(*guard, call); });
    if (!written) {
        log_event(LogLevel::warn, kTarget, "could not record an AI call",
                  {{"error", written.error().message()}});
    }
}

void AiCallRecorder::record(const ai::AiCallRecord& record) {
    record_ai_call(*this, record);
}

std::string ai_task_label(const std::optional<std::string>& task) {
    if (!task) return "Other";
    for (const auto& [id, label] : kTaskLabels) {
        if (id == *task) return std::string(label);
    }
    return *task;
}

ApiResult<AiCallLog> query_ai_calls(Engine& engine, const AiCallsQuery& query) {
    const Settings settings = VQ_TRY(load_settings(engine));
    storage::AiCallFilter filter;
    if (query.provider) filter.provider = provider_text(*query.provider);
    if (query.task && !trim_unicode(*query.task).empty()) filter.task = *query.task;
    if (query.project_id && !trim_unicode(*query.project_id).empty()) {
        filter.project_id = VQ_TRY(parse_id("project", *query.project_id));
    }
    filter.failed = query.failed;
    if (query.days) {
        const std::uint32_t days = std::clamp<std::uint32_t>(*query.days, 1, kMaxDays);
        filter.since = engine.clock().now() - std::chrono::days{days};
    }
    const std::uint32_t limit = query.limit ? std::min(*query.limit, kMaxLimit) : kDefaultLimit;

    auto read = VQ_TRY(with_db(engine, [&](Connection& conn) -> StorageResult<QueryRows> {
        QueryRows out;
        for (auto& p : VQ_TRY(storage::list_projects(conn))) {
            out.project_names.emplace(p.id, std::move(p.name));
        }
        out.rows = VQ_TRY(storage::list_ai_calls(conn, filter, limit));
        out.totals = VQ_TRY(storage::read_ai_call_totals(conn, filter));
        return out;
    }));

    AiCallLog log;
    log.keep_full_text = settings.ai_log_full_text;
    for (auto& row : read.rows) {
        const auto provider = provider_of(row.provider);
        if (!provider) continue;
        AiCallEntry e;
        e.id = row.id;
        e.started_at = row.started_at;
        e.duration_ms = row.duration_ms;
        e.provider = *provider;
        e.task_label = ai_task_label(row.task);
        e.model = std::move(row.model);
        e.task = std::move(row.task);
        e.project_id = row.project_id;
        if (row.project_id) {
            if (auto it = read.project_names.find(*row.project_id);
                it != read.project_names.end()) {
                e.project_name = it->second;
            }
        }
        e.job_id = row.job_id;
        e.error_kind = std::move(row.error_kind);
        e.error_message = std::move(row.error_message);
        if (log.keep_full_text) {
            e.error_detail = std::move(row.error_detail);
            e.answer = std::move(row.answer);
        }
        e.input_tokens = row.input_tokens;
        e.output_tokens = row.output_tokens;
        log.calls.push_back(std::move(e));
    }
    for (auto& total : read.totals) {
        const auto provider = provider_of(total.provider);
        if (!provider) continue;
        log.totals.push_back(AiCallTotals{*provider, total.task, ai_task_label(total.task),
                                          total.calls, total.failed, total.input_tokens,
                                          total.output_tokens, total.duration_ms});
    }
    return log;
}

ordered_json ai_call_log_json(const AiCallLog& log) {
    auto text = [](const std::string& s) { return s; };
    auto number = [](auto n) { return n; };
    ordered_json calls = ordered_json::array();
    for (const AiCallEntry& e : log.calls) {
        ordered_json c;
        c["id"] = decimal(e.id);
        c["startedAt"] = format_rfc3339_ms(e.started_at);
        c["durationMs"] = e.duration_ms;
        c["provider"] = provider_text(e.provider);
        c["model"] = or_null(e.model, text);
        c["task"] = or_null(e.task, text);
        c["taskLabel"] = e.task_label;
        c["projectId"] = or_null(e.project_id, decimal);
        c["projectName"] = or_null(e.project_name, text);
        c["jobId"] = or_null(e.job_id, decimal);
        c["ok"] = !e.error_kind.has_value();
        c["errorKind"] = or_null(e.error_kind, text);
        c["errorMessage"] = or_null(e.error_message, text);
        c["errorDetail"] = or_null(e.error_detail, text);
        c["inputTokens"] = or_null(e.input_tokens, number);
        c["outputTokens"] = or_null(e.output_tokens, number);
        c["answer"] = or_null(e.answer, text);
        calls.push_back(std::move(c));
    }
    ordered_json totals = ordered_json::array();
    for (const AiCallTotals& t : log.totals) {
        ordered_json o;
        o["provider"] = provider_text(t.provider);
        o["task"] = or_null(t.task, text);
        o["taskLabel"] = t.task_label;
        o["calls"] = t.calls;
        o["failures"] = t.failures;
        o["inputTokens"] = t.input_tokens;
        o["outputTokens"] = t.output_tokens;
        o["durationMs"] = t.duration_ms;
        totals.push_back(std::move(o));
    }
    ordered_json out;
    out["calls"] = std::move(calls);
    out["totals"] = std::move(totals);
    out["keepFullText"] = log.keep_full_text;
    out["retentionDays"] = storage::ai_call_keep_days;
    out["maxRows"] = storage::ai_call_keep_rows;
    return out;
}

ApiStatus prune_ai_calls(Engine& engine) {
    return with_db(engine, [](Connection& conn) { return storage::clear_ai_calls(conn); });
}

}  // namespace vorlaquin::engine
