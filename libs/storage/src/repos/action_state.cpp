#include "vorlaquin/storage/action_state.hpp"

#include "history_common.hpp"

namespace vorlaquin::storage {
namespace {

const std::string save_sql =
    "INSERT OR REPLACE INTO action_state (" + std::string(action_state_columns) +
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
const std::string read_sql =
    history_common::select_sql(action_state_columns, "FROM action_state WHERE fingerprint = ?1");
const std::string list_sql = history_common::select_sql(
    action_state_columns,
    "FROM action_state WHERE project_id = ?1 ORDER BY first_seen, fingerprint");

StorageResult<ActionStateRow> state_row(const Row& row) {
    return action_state_from_row(row);
}

}  // namespace

StorageResult<ActionStateRow> action_state_from_row(const Row& row, int first) {
    ActionStateRow a;
    VQ_TRY(row.read(first, a.fingerprint, a.project_id, a.rule, a.market, a.subject, a.status,
                    a.snoozed_until, a.done_at, a.fixed_at, a.resolved_at, a.metric_at_done,
                    a.snapshot, a.first_seen, a.last_seen, a.updated_at));
    return a;
}

Status save_action_state(Connection& conn, const ActionStateRow& a) {
    if (trim_unicode(a.fingerprint).empty() || trim_unicode(a.rule).empty()) {
        return unexpected(StorageError::invalid_input("an action needs a fingerprint and a rule"));
    }
    VQ_TRY(execute(conn, save_sql, a.fingerprint, a.project_id, a.rule, a.market, a.subject,
                   a.status, a.snoozed_until, a.done_at, a.fixed_at, a.resolved_at,
                   a.metric_at_done, a.snapshot, a.first_seen, a.last_seen, a.updated_at));
    return {};
}

StorageResult<std::optional<ActionStateRow>> read_action_state(Connection& conn,
                                                               std::string_view fingerprint) {
    return query_optional(conn, read_sql, state_row, fingerprint);
}

StorageResult<std::vector<ActionStateRow>> list_action_states(Connection& conn,
                                                              std::int64_t project_id) {
    return query_list(conn, list_sql, state_row, project_id);
}

StorageResult<std::uint64_t> count_actions_since(Connection& conn, std::int64_t project_id,
                                                 UtcTime since) {
    return query_one(conn,
                     "SELECT count(*) FROM action_state WHERE project_id = ?1 AND first_seen >= ?2",
                     first_column<std::uint64_t>, project_id, since);
}

}  // namespace vorlaquin::storage
