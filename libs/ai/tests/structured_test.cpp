#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_provider.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::ai {
namespace {

using nlohmann::json;
using K = AiErrorKind;
using testing::ScriptedProvider;

AiAnswer structured_reply(std::string text) {
    AiAnswer reply;
    reply.text = std::move(text);
    return reply;
}

const json kStructuredSchema = json::parse(R"({
    "type": "object",
    "properties": {"answer": {"type": "string"}, "n": {"type": "integer"}},
    "required": ["answer"],
    "additionalProperties": false
})");

AiRequest structured_request() {
    return new_ai_request(default_call_options(), "test", "system", "Say hi.", kStructuredSchema);
}

// A provider answering the scripted texts in turn and recording the prompts it got.
struct StructuredScript {
    std::vector<std::string> replies;
    std::vector<std::string> prompts;
    std::shared_ptr<ScriptedProvider> provider =
        std::make_shared<ScriptedProvider>(AiProviderId::codex, [this](const AiRequest& r) {
            prompts.push_back(r.prompt);
            const std::string text = replies.at(prompts.size() - 1);
            return Result<AiAnswer, AiError>(structured_reply(text));
        });
};

TEST(ExtractAnswerValue, FindsTheObjectInProseFencesAndBraceGroups) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<json> value;  // none: the one problem below
        const char* problem;
    };
    const Case cases[] = {
        {"whole text", R"(  {"answer": "a"}  )", json{{"answer", "a"}}, ""},
        {"prose then a json fence", "Here you go:\n```json\n{\"answer\": \"b\"}\n```\nDone.",
         json{{"answer", "b"}}, ""},
        {"fence without a language word", "Sure.\n```\n{\"answer\": \"c\"}\n```",
         json{{"answer", "c"}}, ""},
        {"fence without a line break", "x ```{\"answer\": \"d\"}``` y", json{{"answer", "d"}}, ""},
        {"a string holding a closing brace",
         R"(The object {"answer": "it ends here } or not", "n": 2} is it.)",
         json{{"answer", "it ends here } or not"}, {"n", 2}}, ""},
        {"a broken brace group before a good object",
         R"(Note {this is not JSON} then {"answer": "e"} trailing)", json{{"answer", "e"}}, ""},
        {"nested object after its broken parent", R"(x {"a": {"answer": "f"} oops} y)",
         json{{"answer", "f"}}, ""},
        {"an empty reply", "  \n ", std::nullopt, "the reply was empty"},
        {"no object", "I cannot do that {", std::nullopt,
         "the reply did not contain a JSON object"},
        {"an array is no object", "[1, 2]", std::nullopt,
         "the reply did not contain a JSON object"},
    };
    for (const Case& c : cases) {
        auto got = extract_answer_value(structured_reply(c.text));
        if (c.value) {
            ASSERT_TRUE(got) << c.name;
            EXPECT_EQ(*got, *c.value) << c.name;
        } else {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error(), ProblemList{c.problem}) << c.name;
        }
    }
    // A structured value wins over the text, whatever its type.
    AiAnswer held = structured_reply("{\"answer\": \"text\"}");
    held.json = std::make_shared<const json>(json::array({1}));
    EXPECT_EQ(*extract_answer_value(held), json::array({1}));
}

TEST(ValidateAnswer, ListsAtMostTwentyProblemsWithTheirPlace) {
    json schema{{"type", "object"}, {"properties", json::object()}};
    json value = json::object();
    for (int i = 0; i < 30; ++i) {
        const std::string name = "p" + std::to_string(10 + i);
        schema["properties"][name] = {{"type", "integer"}};
        value[name] = "not a number";
    }
    const ProblemList problems = validate_answer(value, schema);
    ASSERT_EQ(problems.size(), 20u);
    EXPECT_EQ(problems[0].rfind("at /p10: ", 0), 0u) << problems[0];

    EXPECT_TRUE(validate_answer(json{{"answer", "x"}}, kStructuredSchema).empty());
    const ProblemList root = validate_answer(json::array(), kStructuredSchema);
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root[0].rfind("at ", 0), 0u) << root[0];
    const ProblemList broken = validate_answer(json::object(), json{{"type", 12}});
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].rfind("internal schema error: ", 0), 0u) << broken[0];
}

TEST(AskStructured, RepairsOnceWithTheProblemsAndThePreviousAnswer) {
    StructuredScript script;
    script.replies = {"", "{\"answer\": \"hi\"}"};
    testkit::LogCapture logs;
    auto value = ask_structured(*script.provider, structured_request(), {});
    ASSERT_TRUE(value) << value.error().detail;
    EXPECT_EQ(*value, (json{{"answer", "hi"}}));
    ASSERT_EQ(script.prompts.size(), 2u);
    EXPECT_EQ(script.prompts[1],
              "Say hi.\n\n---\nYour previous answer can't be used yet. Problems found:\n- the "
              "reply was empty\n\nPrevious answer:\n<previous_answer>\n\n</previous_answer>\n\n"
              "Produce a corrected answer to the original task. Fix every problem listed, keep "
              "everything that was already fine, and reply with only the JSON object. Any notes "
              "or explanation in it must describe the corrected answer, not the previous one.");
    EXPECT_EQ(logs.with_message("structured output invalid, asking for repair").size(), 1u);
}

TEST(AskStructured, SecondBadReplyIsInvalidOutputAndABlankOneEmptyAnswer) {
    struct Case {
        const char* second;
        K kind;
        const char* detail;
    };
    const Case cases[] = {
        {"{\"answer\": 5}", K::invalid_output, "at /answer: "},
        {"   ", K::empty_answer, "the reply was empty"},
        {"no json here", K::invalid_output, "the reply did not contain a JSON object"},
    };
    for (const Case& c : cases) {
        StructuredScript script;
        script.replies = {"{\"n\": 1}", c.second};
        auto value = ask_structured(*script.provider, structured_request(), {});
        ASSERT_FALSE(value) << c.second;
        EXPECT_EQ(value.error().kind, c.kind) << c.second;
        EXPECT_EQ(value.error().provider, AiProviderId::codex);
        EXPECT_EQ(value.error().detail.rfind(c.detail, 0), 0u) << value.error().detail;
        EXPECT_EQ(script.prompts.size(), 2u);
    }
}

TEST(PreviousAnswerText, KeepsTheFirst6000Characters) {
    std::string long_text;
    for (int i = 0; i < 7000; ++i) long_text += (i % 2 == 0) ? "\u00e9" : "x";
    const std::string cut = previous_answer_text(structured_reply(long_text));
    EXPECT_EQ(cut, long_text.substr(0, 3000 * 3));  // 3000 two-byte and 3000 one-byte characters
    AiAnswer held = structured_reply("ignored");
    held.json = std::make_shared<const json>(json{{"b", 1}, {"a", "x"}});
    EXPECT_EQ(previous_answer_text(held), R"({"a":"x","b":1})");
}

struct Greeting {
    std::string answer;
};

AnswerReader<Greeting> greeting_reader() {
    AnswerReader<Greeting> reader;
    reader.decode = [](const json& value) -> Result<Greeting, std::string> {
        if (!value.contains("answer")) return unexpected(std::string("missing field `answer`"));
        return Greeting{value.at("answer").get<std::string>()};
    };
    reader.check = [](const Greeting& g) {
        return g.answer == "hello" ? ProblemList{} : ProblemList{"say hello, not " + g.answer};
    };
    return reader;
}

TEST(AskWithDomainCheck, RepairsOnceAndKeepsTheFirstAnswerWhenTheRepairIsUnusable) {
    {
        StructuredScript script;
        script.replies = {"{\"answer\": \"hi\"}", "{\"answer\": \"hello\"}"};
        auto got =
            ask_with_domain_check(*script.provider, structured_request(), {}, greeting_reader());
        ASSERT_TRUE(got) << got.error().detail;
        EXPECT_EQ(got->answer, "hello");
        EXPECT_NE(script.prompts[1].find("- say hello, not hi\n"), std::string::npos);
        EXPECT_NE(script.prompts[1].find("<previous_answer>\n{\"answer\":\"hi\"}\n"),
                  std::string::npos);
    }
    {
        // The repair never fits the schema: the first answer stays, with its problems.
        StructuredScript script;
        script.replies = {"{\"answer\": \"hi\"}", "nothing", "nothing"};
        testkit::LogCapture logs;
        auto outcome =
            ask_domain_outcome(*script.provider, structured_request(), {}, greeting_reader());
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->answer.answer, "hi");
        EXPECT_EQ(outcome->problems, ProblemList{"say hello, not hi"});
        EXPECT_EQ(logs.with_message("repair unusable, keeping the first answer").size(), 1u);
        EXPECT_EQ(script.prompts.size(), 3u);

        StructuredScript again;
        again.replies = script.replies;
        auto failed =
            ask_with_domain_check(*again.provider, structured_request(), {}, greeting_reader());
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(),
                  (AiError{"say hello, not hi", false, K::invalid_output, AiProviderId::codex}));
    }
}

}  // namespace
}  // namespace vorlaquin::ai
