// The AI call log: one row per request sent to an AI provider, for the owner's call-log view
// (`ai_calls`). Prompts are never stored; the response text and the full error detail are stored
// only while the owner keeps full texts. Rows carry no foreign keys and outlive their projects and
// jobs until trimmed.
//
// Runs on the writer connection the caller holds. Every failure is a `Database` error; nothing is
// validated beyond the cuts and clamps of the insert.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct AiCallRow {
    std::int64_t id = 0;
    UtcTime started_at;
    std::uint64_t duration_ms = 0;
    std::string provider;
    std::optional<std::string> model;
    std::optional<std::string> task;  // e.g. keywords.listing
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> job_id;
    std::optional<std::string> error_kind;  // absent when the call succeeded
    std::optional<std::string> error_message;
    std::optional<std::string> error_detail;  // only while full texts are kept
    std::optional<std::uint64_t> input_tokens;
    std::optional<std::uint64_t> output_tokens;
    std::optional<std::string> answer;  // only while full texts are kept

    bool operator==(const AiCallRow&) const = default;
};

inline constexpr std::string_view ai_call_columns =
    "id, started_at, duration_ms, provider, model, task, project_id, job_id, error_kind, "
    "error_message, error_detail, input_tokens, output_tokens, answer";

StorageResult<AiCallRow> ai_call_from_row(const Row& row, int first = 0);

struct NewAiCall {
    UtcTime started_at;
    std::uint64_t duration_ms = 0;
    std::string provider;              // cut to 40 characters
    std::optional<std::string> model;  // cut to 200
    std::optional<std::string> task;   // cut to 100
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> job_id;
    std::optional<std::string> error_kind;     // cut to 40
    std::optional<std::string> error_message;  // cut to 1000
    std::optional<std::string> error_detail;
    std::optional<std::uint64_t> input_tokens;
    std::optional<std::uint64_t> output_tokens;
    std::optional<std::string> answer;
};

// Shared by the list and the totals; an absent field matches every row.
struct AiCallFilter {
    std::optional<std::string> provider;
    std::optional<std::string> task;
    std::optional<std::int64_t> project_id;
    std::optional<bool> failed;    // true: rows with an error kind; false: rows without
    std::optional<UtcTime> since;  // started at or after
};

// One provider and task summed over the matching rows.
struct AiCallTotal {
    std::string provider;
    std::optional<std::string> task;
    std::uint64_t calls = 0;
    std::uint64_t failed = 0;
    std::uint64_t input_tokens = 0;
    std::uint64_t output_tokens = 0;
    std::uint64_t duration_ms = 0;

    bool operator==(const AiCallTotal&) const = default;
};

// The retention the daily maintenance applies and the call-log view shows.
inline constexpr int ai_call_keep_days = 30;
inline constexpr std::int64_t ai_call_keep_rows = 5000;

Status insert_ai_call(Connection& conn, const NewAiCall& call);
// Newest first (ties by id, newest first), at most `limit`.
StorageResult<std::vector<AiCallRow>> list_ai_calls(Connection& conn, const AiCallFilter& filter,
                                                    std::int64_t limit);
// Busiest groups first, ties by provider, then task; the list's limit does not apply.
StorageResult<std::vector<AiCallTotal>> read_ai_call_totals(Connection& conn,
                                                            const AiCallFilter& filter);
Status clear_ai_calls(Connection& conn);
// Drops the stored response texts and error details; the rows stay.
Status clear_ai_call_texts(Connection& conn);
// Deletes the rows started before `cutoff`, then all but the newest `keep`; gives the number
// deleted by both. Callers that need both deletes to stand or fall together wrap it in run_atomic.
StorageResult<std::int64_t> trim_ai_calls(Connection& conn, UtcTime cutoff, std::int64_t keep);

}  // namespace vorlaquin::storage
