#include "vorlaquin/ai/name_check.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlaquin::ai {
namespace {

NameAlternativesInput name_check_input() {
    return {"en-US", "Nimbo Sleep", {"Nimbo", "Calm"}, std::nullopt, "sleep,calm", 12};
}

TEST(NameCheck, ProblemsInOrder) {
    struct NameCheckCase {
        std::string name;
        std::vector<std::string> problems;
    };
    const std::vector<NameCheckCase> cases{
        {"   ", {"a name is empty"}},
        {" nimbo SLEEP ", {"\"nimbo SLEEP\" is the name that is already taken"}},
        {"Sleepy Sounds Ultra",
         {"\"Sleepy Sounds Ultra\" is 19 characters (max 12)",
          "\"Sleepy Sounds Ultra\" drops the brand \"Nimbo\""}},
        {"NIMBO Rest", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_name_alternative(name_check_input(), c.name), c.problems) << c.name;
    }
    // Only brand terms the taken name holds are required.
    NameAlternativesInput other = name_check_input();
    other.taken = "Sleep";
    EXPECT_TRUE(check_name_alternative(other, "Rest").empty());
    // Case is ignored for ASCII letters only.
    other.taken = "\xC3\x89t\xC3\xA9";
    EXPECT_TRUE(check_name_alternative(other, "\xC3\xA9t\xC3\xA9").empty());
}

TEST(NameCheck, RequestAndKeptNames) {
    const PromptPack pack{{"names.alternatives.prompt", "{taken}|{subtitle}|{keywords}|{limit}|{count}"}};
    const TaskRequestParts parts =
        build_name_alternatives_request(pack, PromptContext{}, name_check_input(), 9);
    EXPECT_EQ(parts.task_label, "names.alternatives");
    EXPECT_EQ(parts.user_prompt,
              "<data name=\"taken_name\">\nNimbo Sleep\n</data>|<data name=\"subtitle\">\n(none)\n"
              "</data>|<data name=\"keyword_field\">\nsleep,calm\n</data>|12|3");
    EXPECT_EQ(parts.schema["properties"]["names"]["maxItems"], 3);
    EXPECT_EQ(keep_name_alternatives(name_check_input(), {" Nimbo Rest", "nimbo rest", "Rest", "Nimbo Go"}),
              (std::vector<std::string>{"Nimbo Rest", "Nimbo Go"}));
    EXPECT_EQ(check_name_alternatives(name_check_input(), {"", "Nimbo Sleep"}).size(), 2U);
}

TEST(NameCheck, ReviewLocaleBlock) {
    EXPECT_EQ(review_locale_block({"de-DE", {}, {}}), "[de-DE]\n");
    EXPECT_EQ(review_locale_block({"de-DE",
                                   {{"Nimbo", 30, rules::ListingField::title},
                                    {"a,b", 100, rules::ListingField::keywords}},
                                   {"schlaf", "say \"hi\""}}),
              "[de-DE]\ntitle (max 30): Nimbo\nkeywords (max 100): a,b\n"
              "keep (searches it ranks for or measured as winning here): \"schlaf\", \"say \"hi\"\"");
}

}  // namespace
}  // namespace vorlaquin::ai
