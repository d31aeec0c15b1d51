#include "vorlaquin/ai/compose_options.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "fake_provider.hpp"
#include "vorlaquin/ai/claude_code.hpp"
#include "vorlaquin/ai/listing_draft.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/testkit/fake_claude.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using nlohmann::json;

json composeopt_option(std::string title, std::string keywords) {
    return {{"draft", {{"title", std::move(title)}, {"subtitle", "Calm sleep"}, {"keywords", keywords}}},
            {"target_phrases", {"sleep sounds"}},
            {"summary", "s"}};
}

// The answer the fake program gives to the first request and to the repair: three drafts, the
// second without the brand, the third the first but for letter case; the AI recommends the third.
json composeopt_answer() {
    return {{"options",
             {composeopt_option("Nimbo: Sleep Sounds", "rain,noise"),
              composeopt_option("Sleep Sounds", "rain"),
              composeopt_option("NIMBO: sleep sounds", "Rain,Noise")}},
            {"recommended", 2},
            {"rationale", "Option 1 keeps the name."}};
}

TEST(ComposeOptions, KeepsTheValidOptionsAfterOneDomainRepair) {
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
    AiClient client(std::make_shared<ClaudeCodeProvider>(std::move(core), runs));
    AiPool pool(1);
    fake.set_help(testkit::full_claude_help());
    const json answer = composeopt_answer();
    fake.set_result(json{{"type", "result"},
                         {"subtype", "success"},
                         {"is_error", false},
                         {"result", answer.dump()},
                         {"structured_output", answer}}
                        .dump());

    PromptContext context;
    context.app_name = "Nimbo";
    ComposeInput input{"en-US", "us", {"Nimbo", "Sleep", "rain", ""}, {}, {"Nimbo"}, 0};
    testkit::LogCapture logs;
    const auto got = compose_options(client, pool, bundled_prompt_pack(), context, input,
                                     default_call_options(), nullptr);
    ASSERT_TRUE(got.has_value()) << got.error().detail;
    ASSERT_EQ(got->options.size(), 1u);
    EXPECT_EQ(got->options[0].draft.title, "Nimbo: Sleep Sounds");
    EXPECT_THAT(got->kept, ElementsAre(0u));
    EXPECT_EQ(got->recommended, 0);
    EXPECT_EQ(got->rationale, "Option 1 keeps the name.");
    // The first request and one domain repair.
    const std::vector<std::string> starts = fake.starts();
    EXPECT_EQ(std::count(starts.begin(), starts.end(), "-p"), 2);
    EXPECT_EQ(logs.with_message("domain check failed, asking for repair").size(), 1u);
    EXPECT_EQ(logs.with_message("compose kept the valid options").size(), 1u);
    EXPECT_THAT(fake.last_stdin(), HasSubstr("title must keep the brand"));
    EXPECT_EQ(ai_pool_status(pool).in_use, 0u);
}

AiAnswer composeopt_reply(const json& value) {
    AiAnswer reply;
    reply.text = value.dump();
    return reply;
}

TEST(ComposeOptions, ACleanAnswerStandsAndNoValidOptionIsAnError) {
    PromptContext context;
    ComposeInput input{"en-US", "us", {"Nimbo", "", "", ""}, {}, {"Nimbo"}, 2};
    json clean = composeopt_answer();
    clean["options"].erase(1);
    clean["options"][1] = composeopt_option("Nimbo Rain", "storm");
    clean["recommended"] = 1;
    int calls = 0;
    AiClient client(std::make_shared<testing::ScriptedProvider>(
        AiProviderId::codex, [&](const AiRequest&) -> Result<AiAnswer, AiError> {
            ++calls;
            return composeopt_reply(clean);
        }));
    AiPool pool(1);
    auto got = compose_options(client, pool, {}, context, input, default_call_options(), nullptr);
    ASSERT_TRUE(got.has_value()) << got.error().detail;
    EXPECT_EQ(got->options.size(), 2u);
    EXPECT_TRUE(got->kept.empty());
    EXPECT_EQ(got->recommended, 1);
    EXPECT_EQ(calls, 1);

    input.brand_terms = {"Acme"};
    got = compose_options(client, pool, {}, context, input, default_call_options(), nullptr);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, AiErrorKind::invalid_output);
    EXPECT_THAT(got.error().detail, HasSubstr("option 1: title must keep the brand \"Acme\"; "));
    EXPECT_EQ(calls, 3);
}

TEST(ComposeOptions, PromptCountsAndBlocks) {
    const PromptPack pack{{"optimizer.compose.prompt", "{locale}|{country}|{listing}|{metrics}|"
                                                      "{brand}|{wanted}|{fields}"}};
    ComposeInput input{"de-DE", "de", {"Calm </data>", "", "", ""}, {}, {}, 0};
    EXPECT_EQ(compose_prompt(pack, Store::google, input, 3),
              "de-DE|DE|<data name=\"current_listing\">\nTitle (12/30 chars): Calm <\\/data>\n"
              "Short description (0/80 chars):\n</data>|<data name=\"phrase_metrics\">\n(none)\n"
              "</data>|(none)|3|title, short_description");
    EXPECT_EQ(compose_wanted_count(0), 3u);
    EXPECT_EQ(compose_wanted_count(7), 5u);
}

TEST(ComposeOptions, KeepValidOptionsRenumbersTheRecommendation) {
    ComposeResult answer = *decode_compose_answer(composeopt_answer());
    answer.recommended = 0;
    ComposeResult kept = keep_valid_options(Store::apple, answer, {}, nullptr);
    // Without brand terms the second option is valid; the third repeats the first.
    EXPECT_THAT(kept.kept, ElementsAre(0u, 1u));
    EXPECT_EQ(kept.recommended, 0);
    answer.recommended = 1;
    EXPECT_EQ(keep_valid_options(Store::apple, answer, {}, nullptr).recommended, 1);
    const ComposeOptionCheck no_rain = [](Store, const ComposeOption& option) {
        return option.draft.keywords == "rain" ? std::vector<std::string>{"rain"}
                                               : std::vector<std::string>{};
    };
    EXPECT_THAT(keep_valid_options(Store::apple, answer, {}, no_rain).kept, ElementsAre(0u));
    EXPECT_EQ(keep_valid_options(Store::apple, answer, {}, no_rain).recommended, 0);
}

TEST(ComposeAnswerWire, DecodesObjectsAndArrays) {
    const json array_form = json::array(
        {json::array({json::array({json::array({"T", "S", "k"}), {"p"}, "sum"})}), 0, "why", {1}});
    const auto decoded = decode_compose_answer(array_form);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->options[0].draft.keywords, "k");
    EXPECT_EQ(decoded->options[0].summary, "sum");
    EXPECT_THAT(decoded->kept, ElementsAre(1u));

    json missing = composeopt_answer();
    missing.erase("rationale");
    EXPECT_THAT(decode_compose_answer(missing).error(), HasSubstr("rationale"));
    json no_summary = composeopt_answer();
    no_summary["options"][0].erase("summary");
    EXPECT_THAT(decode_compose_answer(no_summary).error(), HasSubstr("summary"));
    json negative = composeopt_answer();
    negative["recommended"] = -1;
    EXPECT_FALSE(decode_compose_answer(negative).has_value());
    EXPECT_TRUE(decode_compose_answer(composeopt_answer())->kept.empty());
}

TEST(ListingDraftWire, DecodesTheLocaleListingAnswer) {
    const auto only_title = decode_locale_listing(json{{"draft", {{"title", "T"}}}, {"notes", "n"}, {"x", 1}});
    ASSERT_TRUE(only_title.has_value()) << only_title.error();
    EXPECT_EQ(only_title->draft.title, "T");
    EXPECT_EQ(only_title->draft.subtitle, "");
    EXPECT_EQ(only_title->draft.short_description, "");
    EXPECT_EQ(only_title->notes, "n");

    EXPECT_THAT(decode_locale_listing(json{{"draft", json::object()}}).error(), HasSubstr("notes"));
    EXPECT_THAT(decode_locale_listing(json{{"notes", ""}}).error(), HasSubstr("draft"));
    EXPECT_THAT(decode_locale_listing(json{{"draft", json::object()}, {"notes", nullptr}}).error(),
                HasSubstr("invalid type"));
    EXPECT_THAT(decode_locale_listing(json{{"draft", {{"keywords", 3}}}, {"notes", ""}}).error(),
                HasSubstr("invalid type"));
    EXPECT_THAT(decode_locale_listing(json::array({json::object()})).error(),
                HasSubstr("struct LocaleListing with 2 elements"));
    EXPECT_THAT(decode_locale_listing(json::array({json::object(), "", ""})).error(),
                HasSubstr("fewer elements in array"));
    EXPECT_THAT(decode_locale_listing(json("x")).error(), HasSubstr("struct LocaleListing"));

    const auto pair = decode_listing_draft(json::array({"T", "S"}));
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->subtitle, "S");
    EXPECT_EQ(pair->keywords, "");
    EXPECT_THAT(decode_listing_draft(json::array({"a", "b", "c", "d", "e"})).error(),
                HasSubstr("fewer elements in array"));
    EXPECT_THAT(decode_listing_draft(json(1)).error(), HasSubstr("struct ListingDraft"));

    const LocaleDraftCheck short_name = [](Store store, const NameFieldTexts& draft) {
        return store == Store::apple && draft.title.size() < 3 ? ProblemList{"title too short"}
                                                               : ProblemList{};
    };
    const auto checked = check_locale_listing_answer(
        AiProviderId::codex, short_name, Store::apple, json{{"draft", {{"title", "T"}}}, {"notes", ""}});
    ASSERT_TRUE(checked.has_value());
    EXPECT_THAT(checked->problems, ElementsAre("title too short"));
    const auto broken =
        check_locale_listing_answer(AiProviderId::codex, short_name, Store::apple, json{{"notes", ""}});
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, AiErrorKind::invalid_output);
    EXPECT_EQ(broken.error().detail, "decode: missing field `draft`");
    EXPECT_EQ(broken.error().provider, AiProviderId::codex);
}

}  // namespace
}  // namespace vorlaquin::ai
