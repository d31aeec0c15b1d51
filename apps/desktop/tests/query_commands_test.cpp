// The read-only query commands: the frame's argument rules as these commands meet them, and the
// result forms of the commands built so far.
#include <nlohmann/json.hpp>

#include "support/ui_calls.hpp"

namespace vorlaquin::desktop::testing {
namespace {

using nlohmann::json;

class QueryCommandsTest : public UiCallFixture {};

std::string accented(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += "\u00e9";
    return out;
}

TEST_F(QueryCommandsTest, ArgumentsAreReadInOrderAndOnlyTheFirstFailureIsReported) {
    commands.set_body("search_store", echo_body);
    commands.set_body("get_board", echo_body);
    commands.set_body("get_term", echo_body);
    struct Case {
        std::string command;
        std::string args;  // JSON text, sent as is
        std::string outcome;
    };
    const Case cases[] = {
        {"get_board", R"({"projectId":5})",
         R"("projectId": invalid type: integer `5`, expected a string)"},
        {"get_board", R"(["7"])", R"("projectId" is required)"},
        {"get_board", R"({"projectId":"abc"})", R"({"projectId":"abc"})"},
        {"get_board", R"({"projectId":"-5"})", R"({"projectId":"-5"})"},
        {"get_term", R"({"projectId":"1","keywordId":5,"market":"usa"})",
         R"("keywordId": invalid type: integer `5`, expected a string)"},
        {"search_store",
         R"({"store":"apple","term":")" + accented(300) + R"(","country":"us"})",
         json({{"store", "apple"}, {"term", accented(300)}, {"country", "us"}}).dump()},
        {"search_store",
         R"({"store":"apple","term":")" + accented(301) + R"(","country":"us"})",
         R"("term" is longer than 300 characters)"},
        {"search_store", R"({"store":"apple","term":"   ","country":"usa"})",
         R"("term" is required)"},
        {"search_store", R"({"store":"apple","term":"chess","country":"usa"})",
         R"("country" is longer than 2 characters)"},
        {"search_store", R"({"store":"apple","term":"chess","country":"us","limit":null})",
         R"({"store":"apple","term":"chess","country":"us"})"},
    };
    for (const auto& c : cases) {
        const UiAnswer a = call(c.command, c.args);
        const std::string got = a.ok ? json::parse(a.json).dump() : message_of(a);
        const std::string expected =
            c.outcome.starts_with("{") ? json::parse(c.outcome).dump() : c.outcome;
        EXPECT_EQ(got, expected) << c.command << " " << c.args.substr(0, 80);
    }
}

TEST_F(QueryCommandsTest, ListMarketsGivesTheWholeCatalogueInOrder) {
    struct Case {
        const char* store;
        std::size_t count;
    };
    for (const Case& c : {Case{"apple", 175}, Case{"google", 53}}) {
        const UiAnswer a = call_json("list_markets", {{"store", c.store}});
        ASSERT_TRUE(a.ok) << a.json;
        const auto list = nlohmann::ordered_json::parse(a.json);
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.front().at("country"), "us");
        EXPECT_EQ(list.front().begin().key(), "store");
        for (const auto& market : list) {
            EXPECT_EQ(market.size(), 18u);
            EXPECT_EQ(market.at("store"), c.store);
            if (std::string(c.store) == "google") {
                EXPECT_NE(market.at("country"), "cn");
                EXPECT_TRUE(market.at("appleStorefrontId").is_null());
                EXPECT_TRUE(market.at("keywordLocale").is_null());
            }
        }
    }
    const UiAnswer apple = call_json("list_markets", {{"store", "apple"}});
    EXPECT_NE(apple.json.find(R"("potential":10.0})"), std::string::npos);
    EXPECT_EQ(message_of(call_json("list_markets", json::object())), R"("store" is required)");
    EXPECT_EQ(message_of(call_json("list_markets", {{"store", "amazon"}})),
              R"("store": unknown variant `amazon`, expected `apple` or `google`)");
}

}  // namespace
}  // namespace vorlaquin::desktop::testing
