#include "vorlaquin/storage/ai_calls.hpp"

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {
namespace {

// Column limits of the texts the insert cuts, in characters.
constexpr std::size_t provider_limit = 40;
constexpr std::size_t model_limit = 200;
constexpr std::size_t task_limit = 100;
constexpr std::size_t error_kind_limit = 40;
constexpr std::size_t error_message_limit = 1000;

constexpr std::string_view filter_sql =
    "(?1 IS NULL OR provider = ?1) AND (?2 IS NULL OR task = ?2) AND (?3 IS NULL OR project_id = "
    "?3) AND (?4 IS NULL OR (?4 = 1 AND error_kind IS NOT NULL) OR (?4 = 0 AND error_kind IS "
    "NULL)) AND (?5 IS NULL OR started_at >= ?5)";

const std::string list_sql = "SELECT " + std::string(ai_call_columns) + " FROM ai_calls WHERE " +
                             std::string(filter_sql) +
                             " ORDER BY started_at DESC, id DESC LIMIT ?6";
const std::string totals_sql =
    "SELECT provider, task, COUNT(*), SUM(error_kind IS NOT NULL), COALESCE(SUM(input_tokens), "
    "0), COALESCE(SUM(output_tokens), 0), COALESCE(SUM(duration_ms), 0) FROM ai_calls WHERE " +
    std::string(filter_sql) + " GROUP BY provider, task ORDER BY COUNT(*) DESC, provider, task";

constexpr std::string_view insert_sql =
    "INSERT INTO ai_calls (started_at, duration_ms, provider, model, task, project_id, job_id, "
    "error_kind, error_message, error_detail, input_tokens, output_tokens, answer) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
constexpr std::string_view clear_sql = "DELETE FROM ai_calls";
constexpr std::string_view clear_texts_sql =
    "UPDATE ai_calls SET answer = NULL, error_detail = NULL "
    "WHERE answer IS NOT NULL OR error_detail IS NOT NULL";
constexpr std::string_view trim_age_sql = "DELETE FROM ai_calls WHERE started_at < ?1";
constexpr std::string_view trim_count_sql =
    "DELETE FROM ai_calls WHERE id NOT IN ("
    "SELECT id FROM ai_calls ORDER BY started_at DESC, id DESC LIMIT ?1)";

std::optional<std::string_view> cut(const std::optional<std::string>& text, std::size_t limit) {
    if (!text) return std::nullopt;
    return truncate_chars(*text, limit);
}

std::optional<std::int64_t> failed_flag(std::optional<bool> failed) {
    if (!failed) return std::nullopt;
    return *failed ? 1 : 0;
}

StorageResult<AiCallRow> ai_call_row(const Row& row) {
    return ai_call_from_row(row);
}

// A NULL sum (no row had the column) or a negative one reads as 0.
StorageResult<AiCallTotal> ai_call_total_from_row(const Row& row) {
    AiCallTotal t;
    std::optional<std::uint64_t> failed;
    VQ_TRY(row.read(0, t.provider, t.task, t.calls, failed, t.input_tokens, t.output_tokens,
                    t.duration_ms));
    t.failed = failed.value_or(0);
    return t;
}

}  // namespace

StorageResult<AiCallRow> ai_call_from_row(const Row& row, int first) {
    AiCallRow r;
    std::optional<std::uint64_t> duration_ms;
    std::optional<std::int64_t> input_tokens;
    std::optional<std::int64_t> output_tokens;
    VQ_TRY(row.read(first, r.id, r.started_at, duration_ms, r.provider, r.model, r.task,
                    r.project_id, r.job_id, r.error_kind, r.error_message, r.error_detail,
                    input_tokens, output_tokens, r.answer));
    r.duration_ms = duration_ms.value_or(0);
    if (input_tokens && *input_tokens >= 0) r.input_tokens = *input_tokens;
    if (output_tokens && *output_tokens >= 0) r.output_tokens = *output_tokens;
    return r;
}

Status insert_ai_call(Connection& conn, const NewAiCall& call) {
    VQ_TRY(execute(conn, insert_sql, call.started_at, call.duration_ms,
                   truncate_chars(call.provider, provider_limit), cut(call.model, model_limit),
                   cut(call.task, task_limit), call.project_id, call.job_id,
                   cut(call.error_kind, error_kind_limit),
                   cut(call.error_message, error_message_limit), call.error_detail,
                   call.input_tokens, call.output_tokens, call.answer));
    return {};
}

StorageResult<std::vector<AiCallRow>> list_ai_calls(Connection& conn, const AiCallFilter& filter,
                                                    std::int64_t limit) {
    return query_list(conn, list_sql, ai_call_row, filter.provider, filter.task, filter.project_id,
                      failed_flag(filter.failed), filter.since, limit);
}

StorageResult<std::vector<AiCallTotal>> read_ai_call_totals(Connection& conn,
                                                            const AiCallFilter& filter) {
    return query_list(conn, totals_sql, ai_call_total_from_row, filter.provider, filter.task,
                      filter.project_id, failed_flag(filter.failed), filter.since);
}

Status clear_ai_calls(Connection& conn) {
    VQ_TRY(execute(conn, clear_sql));
    return {};
}

Status clear_ai_call_texts(Connection& conn) {
    VQ_TRY(execute(conn, clear_texts_sql));
    return {};
}

StorageResult<std::int64_t> trim_ai_calls(Connection& conn, UtcTime cutoff, std::int64_t keep) {
    const auto old = VQ_TRY(execute(conn, trim_age_sql, cutoff));
    const auto surplus = VQ_TRY(execute(conn, trim_count_sql, keep));
    return old + surplus;
}

}  // namespace vorlaquin::storage
