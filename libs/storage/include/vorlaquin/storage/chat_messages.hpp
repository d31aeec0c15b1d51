// The AI assistant's conversation per project and scope (the keyword assistant and the listing
// optimizer keep separate threads). A message may carry `actions`, an opaque JSON document of the
// changes the assistant proposed and their state.
//
// Operations run on the connection the caller holds. Failures: InvalidInput "chat message is
// empty" (a blank message without actions; nothing written); NotFound "chat message {id} not found"
// when an inserted row cannot be read back; `Database` for statement failures and unreadable rows
// (unknown scope or role words, actions that are not JSON).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

enum class ChatScope { keywords, optimizer };
enum class ChatRole { user, assistant, system };

template <>
struct EnumText<ChatScope> {
    static constexpr std::array<std::string_view, 2> words{"keywords", "optimizer"};
    static constexpr std::string_view unknown = "unknown ChatScope value '{}'";
};
template <>
struct EnumText<ChatRole> {
    static constexpr std::array<std::string_view, 3> words{"user", "assistant", "system"};
    static constexpr std::string_view unknown = "unknown ChatRole value '{}'";
};

// The newest messages the assistant reads back as context.
inline constexpr std::int64_t chat_recent_limit = 20;

struct ChatMessageRow {
    std::int64_t id = 0;  // ascending in insertion order
    std::int64_t project_id = 0;
    ChatScope scope = ChatScope::keywords;
    ChatRole role = ChatRole::user;
    std::string content;
    // The proposed changes as compact JSON text (checked to parse when read); none when the
    // message proposes nothing.
    std::optional<std::string> actions;
    UtcTime created_at;

    bool operator==(const ChatMessageRow&) const = default;
};

inline constexpr std::string_view chat_message_columns =
    "id, project_id, scope, role, content, actions, created_at";

StorageResult<ChatMessageRow> chat_message_from_row(const Row& row, int first = 0);

// The whole column text parsed as one JSON value; a failure is a conversion failure of the column.
StorageResult<nlohmann::json> json_value_from_column(const Row& row, int index);

// Stores the content unchanged and gives the row as read back.
StorageResult<ChatMessageRow> insert_chat_message(Connection& conn, std::int64_t project_id,
                                                  ChatScope scope, ChatRole role,
                                                  std::string_view content,
                                                  const std::optional<nlohmann::json>& actions,
                                                  UtcTime created_at);
// Ascending by id: the newest 20 messages of the thread with `recent_only`, else all of them.
StorageResult<std::vector<ChatMessageRow>> list_chat_messages(Connection& conn,
                                                              std::int64_t project_id,
                                                              ChatScope scope, bool recent_only);
// None clears every scope of the project.
Status clear_chat_messages(Connection& conn, std::int64_t project_id,
                           std::optional<ChatScope> scope);

struct ChatActions {
    std::string role;                    // the stored role word
    std::optional<std::string> actions;  // the stored JSON text
};
// None when the message is not in the project.
StorageResult<std::optional<ChatActions>> read_chat_actions(Connection& conn,
                                                            std::int64_t message_id,
                                                            std::int64_t project_id);
Status set_chat_actions(Connection& conn, std::int64_t message_id, std::string_view actions);

}  // namespace vorlaquin::storage
