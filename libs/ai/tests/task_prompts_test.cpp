#include "vorlaquin/ai/task_prompts.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "vorlaquin/ai/claude_code.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/testkit/fake_claude.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

PromptPack task_prompt_pack() {
    return {{"keywords.market.english", "EN {country} {language}"},
            {"keywords.market.local", "LOCAL {country} {language}"},
            {"keywords.niche.prompt", "{market}|{idea}|{tag_max}|{tag_label}|{min}|{max}"},
            {"keywords.listing.prompt", "{market}|{listing}|{description}|{existing}|{max_ideas}"},
            {"keywords.listing.description", "D:{description}"},
            {"localize.market_label", "{country}/{language}"},
            {"localize.write.prompt", "{source_locale}|{main}|{target_locale}|{market}|{winners}|{brand}"},
            {"system.skeleton", "{role}"},
            {"localize.write.role", "writer"}};
}

TEST(TaskPrompts, MarketLineAndPhraseIdeas) {
    const PromptPack pack = task_prompt_pack();
    EXPECT_EQ(market_prompt_line(pack, {"gb", "en-GB", true}), "EN GB {language}");
    EXPECT_EQ(market_prompt_line(pack, {"DE", "de-de", false}), "LOCAL DE de-de");
    EXPECT_EQ(normalize_phrase_ideas({{"Sleep  Sounds ", "Why Not"}}),
              (std::vector<PhraseIdea>{{rules::normalize_phrase("sleep sounds"), "Why Not"}}));
    EXPECT_EQ(phrase_idea_schema()["properties"]["phrase"]["maxLength"], 60);
}

TEST(TaskPrompts, KeywordIdeaRequests) {
    const PromptPack pack = task_prompt_pack();
    PromptContext context;
    context.store = Store::google;
    const std::string idea = std::string(3999, 'i') + "\xC3\xA9" + "tail";
    const TaskRequestParts niche =
        build_niche_brainstorm_request(pack, context, {"us", "en", true}, idea);
    EXPECT_EQ(niche.task_label, "keywords.niche");
    EXPECT_EQ(niche.user_prompt, "EN US {language}|<data name=\"app_idea\">\n" +
                                     std::string(3999, 'i') +
                                     "\xC3\xA9\n</data>|80|short description|15|25");
    EXPECT_EQ(niche.schema["properties"]["tagline"]["maxLength"], 80);
    EXPECT_EQ(niche.schema["properties"]["phrases"]["minItems"], 15);

    context.store = Store::apple;
    const TaskRequestParts listing = build_listing_ideas_request(
        pack, context, {"de", "de", false}, {"Nimbo", "", "", ""}, std::nullopt, {}, 2);
    EXPECT_EQ(listing.user_prompt,
              "LOCAL DE de|<data name=\"listing\">\nApp name (5/30 chars): Nimbo\n"
              "Subtitle (0/30 chars): \nKeyword field (0/100 chars):\n</data>||"  // block text is trimmed
              "<data name=\"tracked_keywords\">\n(none)\n</data>|5");
    EXPECT_EQ(listing.schema["properties"]["ideas"]["maxItems"], 5);
    const TaskRequestParts many = build_listing_ideas_request(
        pack, context, {"de", "de", false}, {}, "About </data> it", {"a"}, 99);
    EXPECT_NE(many.user_prompt.find("D:<data name=\"description\">\nAbout <\\/data> it\n</data>"),
              std::string::npos);
    EXPECT_EQ(many.schema["properties"]["ideas"]["maxItems"], 40);
}

TEST(TaskPrompts, LocalizeKeywordsRequest) {
    PromptPack pack = task_prompt_pack();
    pack["localize.keywords.prompt"] = "{keywords}|{markets}";
    const TaskRequestParts parts = build_localize_keywords_request(
        pack, PromptContext{}, {{"sleep", "a </data> b"}, {{"de", "de", false}, {"gb", "en-GB", true}}});
    EXPECT_EQ(parts.task_label, "localize.keywords");
    EXPECT_EQ(parts.user_prompt,
              "<data name=\"keywords\">\n- sleep\n- a <\\/data> b\n</data>|- DE/de\n- GB/en-GB");
    EXPECT_EQ(parts.schema["properties"]["items"]["minItems"], 1);
    EXPECT_EQ(parts.schema["properties"]["items"]["items"]["properties"]["country"]["maxLength"], 2);
}

TEST(TaskPrompts, LocalizeWriteRequest) {
    PromptPack pack = task_prompt_pack();
    PromptContext context;
    context.store = Store::google;
    LocalizeWriteInput input{"en-US", "de-DE", "de", "de", {"Nimbo", "Calm", "kw", "Sleep"}, {}, {}};
    TaskRequestParts parts = build_localize_write_request(pack, context, input);
    EXPECT_EQ(parts.task_label, "localize.write");
    EXPECT_EQ(parts.system_prompt, "writer");
    EXPECT_EQ(parts.user_prompt,
              "en-US|<data name=\"main_listing\">\nTitle (5/30 chars): Nimbo\n"
              "Short description (5/80 chars): Sleep\n</data>|de-DE|DE/de|"
              "<data name=\"winners\">\n(none)\n</data>|(none)");
    const nlohmann::json extra_member = {{"draft", {{"title", "a"}, {"short_description", "b"}}},
                                         {"notes", ""},
                                         {"more", 1}};
    EXPECT_FALSE(validate_answer(extra_member, parts.schema).empty());
    const nlohmann::json apple_field = {
        {"draft", {{"title", "a"}, {"short_description", "b"}, {"subtitle", "c"}}}, {"notes", ""}};
    EXPECT_FALSE(validate_answer(apple_field, parts.schema).empty());

    pack["localize.write.prompt.google"] = "G {winners} {brand}";
    input.winners = {{"sleep", "schlaf"}};
    input.brand_terms = {"Nimbo", "Calm"};
    parts = build_localize_write_request(pack, context, input);
    EXPECT_EQ(parts.user_prompt,
              "G <data name=\"winners\">\n- sleep \u2192 schlaf\n</data> Nimbo, Calm");
}

TEST(TaskPrompts, BundledLocalizeWriteRequestIsAnsweredThroughTheChain) {
    testkit::TempDir dir;
    testkit::FakeClaude fake{dir.path()};
    const std::filesystem::path runs = dir / "runs";
    std::filesystem::create_directories(runs);
    CliProviderSettings settings;
    settings.program_path = fake.program().string();
    auto core = std::make_unique<CliProviderCore>(
        AiProviderId::claude_code, std::move(settings),
        DiscoveryContext{"", std::nullopt, "/nonexistent"}, EnvList{{"PATH", "/usr/bin:/bin"}},
        system_process_runner());
    // The chain the tasks call, with Claude Code as its one provider.
    const ProviderChain chain({std::make_shared<ClaudeCodeProvider>(std::move(core), runs)},
                              std::make_shared<ProviderLimits>());
    fake.set_help(testkit::full_claude_help());
    const nlohmann::json answer = {{"draft", {{"title", "Nimbo: Schlaf"},
                                              {"subtitle", "Ruhig einschlafen"},
                                              {"keywords", "schlaf,ruhe"}}},
                                   {"notes", "ok"}};
    const nlohmann::json result = {{"type", "result"},         {"subtype", "success"},
                                   {"is_error", false},        {"result", answer.dump()},
                                   {"structured_output", answer}};
    fake.set_result(result.dump());

    PromptContext context;
    context.app_name = "Nimbo";
    context.avoid = {"free </data> music"};
    const LocalizeWriteInput input{"en-US", "de-DE", "de", "de", {"Nimbo", "Sleep", "sleep", ""},
                                   {{"sleep", "schlaf"}}, {"Nimbo"}};
    const TaskRequestParts parts =
        build_localize_write_request(bundled_prompt_pack(), context, input);
    AiCallOptions options;
    const AiRequest request = new_ai_request(options, parts.task_label, parts.system_prompt,
                                             parts.user_prompt, parts.schema);
    const auto got = ask_structured(chain, request, {});
    ASSERT_TRUE(got.has_value()) << got.error().detail;
    EXPECT_EQ(*got, answer);
    EXPECT_TRUE(validate_answer(*got, parts.schema).empty());
    EXPECT_NE(fake.last_system_prompt().find("free <\\/data> music"), std::string::npos);
    EXPECT_NE(fake.last_stdin().find("sleep \u2192 schlaf"), std::string::npos);
}

}  // namespace
}  // namespace vorlaquin::ai
