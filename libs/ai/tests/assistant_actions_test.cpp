#include "vorlaquin/ai/assistant_actions.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/structured.hpp"

namespace vorlaquin::ai {
namespace {

WireAction assistant_wire(std::string type) {
    WireAction record;
    record.type = std::move(type);
    return record;
}

TEST(AssistantActions, ConvertsOrExplainsEachRecord) {
    std::vector<WireAction> records;
    records.push_back(assistant_wire("Add_Keywords"));
    records.back().keywords = {"sleep"};
    records.push_back(assistant_wire("add_keywords"));
    records.back().keywords = {" sleep ", " "};
    records.push_back(assistant_wire("rename_keyword"));
    records.back().from = "Sleep";
    records.back().to = "sleep";
    records.push_back(assistant_wire("rename_keyword"));
    records.back().from = " sleep";
    records.back().to = "sleep ";
    records.push_back(assistant_wire("add_markets"));
    records.back().countries = {" DE ", "", "fr"};
    records.push_back(assistant_wire("remove_markets"));
    records.back().countries = {"deu"};
    records.push_back(assistant_wire("set_phrases"));
    records.back().phrases = {{"sleep", "US", "sleep"}, {"sleep", "jp", "x"}};
    records.push_back(assistant_wire("edit_option"));
    records.back().option_index = 0;
    records.back().field = "subtitle";
    records.push_back(assistant_wire("edit_option"));
    records.back().option_index = 1;
    records.back().field = "title";
    records.back().value = std::string(31, 't');
    records.push_back(assistant_wire("edit_option"));
    records.back().option_index = -1;

    const ConvertedActions converted =
        convert_assistant_actions(records, Store::google, {{"us", "de"}, 3, true});
    EXPECT_EQ(converted.problems,
              (std::vector<std::string>{
                  "action 1 (Add_Keywords): unknown action type \"Add_Keywords\"",
                  "action 4 (rename_keyword): needs different, non-empty \"from\" and \"to\"",
                  "action 6 (remove_markets): \"deu\" is not a two-letter country code",
                  "action 7 (set_phrases): market \"jp\" is not tracked",
                  "action 8 (edit_option): field \"subtitle\" does not exist for this store",
                  "action 9 (edit_option): Title would be 31 characters; the limit is 30",
                  "action 10 (edit_option): option_index must be between 0 and 2"}));
    ASSERT_EQ(converted.actions.size(), 3U);
    EXPECT_EQ(std::get<KeywordsAction>(converted.actions[0]).keywords,
              std::vector<std::string>{"sleep"});
    EXPECT_EQ(std::get<RenameKeywordAction>(converted.actions[1]),
              (RenameKeywordAction{"Sleep", "sleep"}));
    EXPECT_EQ(std::get<MarketsAction>(converted.actions[2]),
              (MarketsAction{true, {"de", "fr"}}));

    const ConvertedActions outside = convert_assistant_actions({records[7]}, Store::apple, {{}, 0, false});
    EXPECT_EQ(outside.problems, std::vector<std::string>{
                                    "action 1 (edit_option): option edits are only possible in the Optimize tab"});
    EXPECT_EQ(parse_country_codes({" ", ""}).error(), "needs at least one country code");
}

TEST(AssistantActions, SlashCommands) {
    const PromptPack pack{{"assistant.slash.ideas", "IDEAS {x}"},
                          {"assistant.slash.focus", "{text} / {rest}"}};
    EXPECT_EQ(expand_slash_command(pack, "/ideas"), "IDEAS {x}");
    EXPECT_EQ(expand_slash_command(pack, " /ideas  for kids "), "IDEAS {x} / for kids");
    EXPECT_EQ(expand_slash_command(pack, "/Ideas"), std::nullopt);
    EXPECT_EQ(expand_slash_command(pack, "/other"), std::nullopt);
    EXPECT_EQ(expand_slash_command(pack, "   /new"), "");
}

TEST(AssistantActions, AnswerSchema) {
    const nlohmann::json action = {{"type", "run_check"}, {"keywords", nlohmann::json::array()},
                                   {"from", ""},          {"to", ""},
                                   {"phrases", nlohmann::json::array()},
                                   {"countries", nlohmann::json::array()},
                                   {"option_index", -1},  {"field", ""},
                                   {"value", ""}};
    const nlohmann::json schema = assistant_answer_schema();
    EXPECT_TRUE(validate_answer({{"reply", "hi"}, {"actions", {action}}}, schema).empty());
    nlohmann::json out_of_range = action;
    out_of_range["option_index"] = 10;
    EXPECT_FALSE(validate_answer({{"reply", "hi"}, {"actions", {out_of_range}}}, schema).empty());
    nlohmann::json unknown_type = action;
    unknown_type["type"] = "Add_Keywords";
    EXPECT_FALSE(validate_answer({{"reply", "hi"}, {"actions", {unknown_type}}}, schema).empty());
}

}  // namespace
}  // namespace vorlaquin::ai
