#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/storage/chat_messages.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class ChatMessages : public testing::HistoryRepoTest {
  protected:
    StorageResult<ChatMessageRow> say(std::string_view content, std::optional<Json> actions,
                                      std::int64_t project = 1,
                                      ChatScope scope = ChatScope::keywords) {
        return insert_chat_message(conn(), project, scope, ChatRole::assistant, content, actions,
                                   at_ms(5000));
    }
};

TEST_F(ChatMessages, InsertGivesTheStoredRow) {
    const auto row = VQ_ASSERT_OK(say("  ", Json{{"add", Json::array({"x"})}}));
    EXPECT_EQ(row, (ChatMessageRow{.id = row.id,
                                   .project_id = 1,
                                   .scope = ChatScope::keywords,
                                   .role = ChatRole::assistant,
                                   .content = "  ",
                                   .actions = R"({"add":["x"]})",
                                   .created_at = at_ms(5000)}));
    EXPECT_EQ(error_text(say(" \n ", std::nullopt)), "invalid input: chat message is empty");
    EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages"), 1);
}

TEST_F(ChatMessages, RecentOnlyGivesTheNewestTwentyInOrder) {
    std::vector<std::int64_t> ids;
    for (int i = 1; i <= 25; ++i) ids.push_back(VQ_ASSERT_OK(say("m" + std::to_string(i), {})).id);
    VQ_ASSERT_OK(say("other scope", {}, 1, ChatScope::optimizer));
    const auto recent = VQ_ASSERT_OK(list_chat_messages(conn(), 1, ChatScope::keywords, true));
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front().content, "m6");
    EXPECT_EQ(recent.back().content, "m25");
    EXPECT_EQ(VQ_ASSERT_OK(list_chat_messages(conn(), 1, ChatScope::keywords, false)).size(), 25u);
}

TEST_F(ChatMessages, ClearByScopeOrWholeProject) {
    VQ_ASSERT_OK(say("a", {}, 1, ChatScope::keywords));
    VQ_ASSERT_OK(say("b", {}, 1, ChatScope::optimizer));
    VQ_ASSERT_OK(say("c", {}, 2, ChatScope::keywords));
    VQ_ASSERT_OK(clear_chat_messages(conn(), 1, ChatScope::optimizer));
    EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages"), 2);
    VQ_ASSERT_OK(clear_chat_messages(conn(), 1, std::nullopt));
    EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages WHERE project_id = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages WHERE project_id = 2"), 1);
}

TEST_F(ChatMessages, ActionsAreReadAndSetWithinTheProject) {
    const auto row = VQ_ASSERT_OK(say("hi", {}));
    VQ_ASSERT_OK(set_chat_actions(conn(), row.id, R"({"state":"applied"})"));
    const auto actions = VQ_ASSERT_OK(read_chat_actions(conn(), row.id, 1));
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->role, "assistant");
    EXPECT_EQ(actions->actions, R"({"state":"applied"})");
    EXPECT_FALSE(VQ_ASSERT_OK(read_chat_actions(conn(), row.id, 2)));
}

TEST_F(ChatMessages, UnreadableRowsFailTheList) {
    VQ_ASSERT_OK(say("hi", {}));
    const struct {
        const char* update;
        const char* error;
    } cases[] = {
        {"UPDATE chat_messages SET scope = 'keywords', role = 'bot'",
         "unknown ChatRole value 'bot'"},
        {"UPDATE chat_messages SET role = 'user', actions = '{x'", "at index 5"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(conn().execute_batch(std::string("PRAGMA ignore_check_constraints = ON;") +
                                         c.update + ";PRAGMA ignore_check_constraints = OFF"));
        auto list = list_chat_messages(conn(), 1, ChatScope::keywords, false);
        EXPECT_NE(error_text(list).find(c.error), std::string::npos) << error_text(list);
    }
}

}  // namespace
}  // namespace vorlaquin::storage
