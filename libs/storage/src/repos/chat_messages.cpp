#include "vorlaquin/storage/chat_messages.hpp"

#include "history_common.hpp"
#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {
namespace {

const std::string read_sql =
    history_common::select_sql(chat_message_columns, "FROM chat_messages WHERE id = ?1");
const std::string list_sql =
    "SELECT * FROM (" +
    history_common::select_sql(chat_message_columns,
                               "FROM chat_messages WHERE project_id = ?1 AND scope = ?2 "
                               "ORDER BY id DESC LIMIT ?3") +
    ") ORDER BY id";

constexpr std::string_view insert_sql =
    "INSERT INTO chat_messages (project_id, scope, role, content, actions, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

constexpr int actions_column = 5;

StorageResult<ChatMessageRow> message_row(const Row& row) {
    return chat_message_from_row(row);
}

}  // namespace

StorageResult<Json> json_value_from_column(const Row& row, int index) {
    return row.get<Json>(index);
}

StorageResult<ChatMessageRow> chat_message_from_row(const Row& row, int first) {
    ChatMessageRow m;
    VQ_TRY(row.read(first + actions_column, m.actions));
    VQ_TRY(row.read(first, m.id, m.project_id, m.scope, m.role, m.content));
    if (m.actions)
        m.actions = to_compact_json(VQ_TRY(json_value_from_column(row, first + actions_column)));
    VQ_TRY(row.read(first + actions_column + 1, m.created_at));
    return m;
}

StorageResult<ChatMessageRow> insert_chat_message(Connection& conn, std::int64_t project_id,
                                                  ChatScope scope, ChatRole role,
                                                  std::string_view content,
                                                  const std::optional<Json>& actions,
                                                  UtcTime created_at) {
    if (!actions && trim_unicode(content).empty()) {
        return unexpected(StorageError::invalid_input("chat message is empty"));
    }
    VQ_TRY(execute(conn, insert_sql, project_id, scope, role, content, actions, created_at));
    const auto id = conn.last_insert_rowid();
    return found_or(query_optional(conn, read_sql, message_row, id), "chat message", id);
}

StorageResult<std::vector<ChatMessageRow>> list_chat_messages(Connection& conn,
                                                              std::int64_t project_id,
                                                              ChatScope scope, bool recent_only) {
    // SQLite reads a negative limit as no limit.
    const std::int64_t limit = recent_only ? chat_recent_limit : -1;
    return query_list(conn, list_sql, message_row, project_id, scope, limit);
}

Status clear_chat_messages(Connection& conn, std::int64_t project_id,
                           std::optional<ChatScope> scope) {
    VQ_TRY(execute(conn,
                   "DELETE FROM chat_messages WHERE project_id = ?1 AND (?2 IS NULL OR scope = ?2)",
                   project_id, scope));
    return {};
}

StorageResult<std::optional<ChatActions>> read_chat_actions(Connection& conn,
                                                            std::int64_t message_id,
                                                            std::int64_t project_id) {
    return query_optional(
        conn, "SELECT role, actions FROM chat_messages WHERE id = ?1 AND project_id = ?2",
        [](const Row& row) -> StorageResult<ChatActions> {
            ChatActions a;
            VQ_TRY(row.read(0, a.role, a.actions));
            return a;
        },
        message_id, project_id);
}

Status set_chat_actions(Connection& conn, std::int64_t message_id, std::string_view actions) {
    VQ_TRY(
        execute(conn, "UPDATE chat_messages SET actions = ?1 WHERE id = ?2", actions, message_id));
    return {};
}

}  // namespace vorlaquin::storage
