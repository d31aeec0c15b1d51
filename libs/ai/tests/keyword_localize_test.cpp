#include "vorlaquin/ai/keyword_localize.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

#include "fake_provider.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::ai {
namespace {

using nlohmann::json;
using LocalizeTexts = std::vector<std::string>;

KeywordLocalizeBatch localize_batch(LocalizeTexts phrases, LocalizeTexts countries) {
    KeywordLocalizeBatch batch{std::move(phrases), {}};
    for (auto& country : countries) batch.markets.push_back({country, country, false});
    return batch;
}

AiError localize_error(AiErrorKind kind) { return AiError{"x", false, kind, AiProviderId::codex}; }

// ---- the batch runner over a scripted request

struct LocalizeScript {
    std::vector<KeywordLocalizeBatch> asked;
    std::vector<std::optional<AiErrorKind>> failures;  // per call; none or past the end: success

    Result<LocalizeBatchResult, AiError> operator()(const KeywordLocalizeBatch& batch) {
        const std::size_t call = asked.size();
        asked.push_back(batch);
        if (call < failures.size() && failures[call]) return unexpected(localize_error(*failures[call]));
        LocalizeBatchResult result;
        for (const auto& phrase : batch.phrases) {
            for (const auto& market : batch.markets) result.rows.push_back({phrase, market.country, "x " + phrase});
        }
        return result;
    }
};

LocalizeTexts localize_numbered(std::size_t n) {
    LocalizeTexts out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("p" + std::to_string(i));
    return out;
}

TEST(LocalizeKeywordsBatch, ATimeOutAsksAgainInHalvesAndAFailedHalfBecomesFailures) {
    LocalizeScript script{{}, {AiErrorKind::timeout, std::nullopt, AiErrorKind::timeout}};
    testkit::LogCapture logs;
    const auto batch = localize_batch(localize_numbered(40), {"de"});
    const auto got = localize_keywords_batch_with(batch, {}, std::ref(script));
    ASSERT_TRUE(got);
    ASSERT_EQ(script.asked.size(), 3U);
    EXPECT_EQ(script.asked[1].phrases.size(), 20U);
    EXPECT_EQ(script.asked[2].phrases.front(), "p20");
    EXPECT_EQ(got->rows.size(), 20U);
    ASSERT_EQ(got->failures.size(), 20U);
    EXPECT_EQ(got->failures.front().phrase, "p20");
    EXPECT_EQ(got->failures.front().message, "Codex took too long to answer.");
    const auto warned = logs.with_message("localize request timed out, retrying in halves");
    ASSERT_EQ(warned.size(), 1U);
    EXPECT_EQ(*warned[0].field("markets"), "DE");
    EXPECT_EQ(*warned[0].field("pairs"), "40");
    EXPECT_EQ(logs.with_message("localize retry failed").size(), 1U);
}

TEST(LocalizeKeywordsBatch, HalvesSplitMarketsFirstThenPhrasesElseAskOnceMore) {
    struct Case {
        std::size_t phrases;
        LocalizeTexts markets;
        std::vector<std::pair<std::size_t, std::size_t>> halves;  // (phrases, markets)
    };
    const Case cases[] = {
        {3, {"de", "fr", "it", "es", "nl"}, {{3, 2}, {3, 3}}},
        {5, {"de"}, {{2, 1}, {3, 1}}},
        {1, {"de"}, {{1, 1}}},
    };
    for (const auto& c : cases) {
        LocalizeScript script{{}, {AiErrorKind::timeout}};
        const auto batch = localize_batch(localize_numbered(c.phrases), c.markets);
        ASSERT_TRUE(localize_keywords_batch_with(batch, {}, std::ref(script)));
        ASSERT_EQ(script.asked.size(), c.halves.size() + 1);
        for (std::size_t i = 0; i < c.halves.size(); ++i) {
            EXPECT_EQ(script.asked[i + 1].phrases.size(), c.halves[i].first);
            EXPECT_EQ(script.asked[i + 1].markets.size(), c.halves[i].second);
        }
    }
}

TEST(LocalizeKeywordsBatch, OtherFailuresOfTheBatchBecomeFailuresPhraseByPhrase) {
    LocalizeScript script{{}, {AiErrorKind::provider_error}};
    const auto got = localize_keywords_batch_with(localize_batch({"a", "b"}, {"de", "fr"}), {},
                                                  std::ref(script));
    ASSERT_TRUE(got);
    EXPECT_EQ(script.asked.size(), 1U);
    EXPECT_TRUE(got->rows.empty());
    ASSERT_EQ(got->failures.size(), 4U);
    EXPECT_EQ(got->failures[1].phrase, "a");
    EXPECT_EQ(got->failures[1].country, "fr");
}

TEST(LocalizeKeywordsBatch, ErrorsBeyondTheBatchAndAStopBetweenHalvesEndTheBatch) {
    LocalizeScript limited{{}, {AiErrorKind::not_signed_in}};
    auto got = localize_keywords_batch_with(localize_batch({"a"}, {"de"}), {}, std::ref(limited));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, AiErrorKind::not_signed_in);

    LocalizeScript second_half{{}, {AiErrorKind::timeout, std::nullopt, AiErrorKind::out_of_usage}};
    got = localize_keywords_batch_with(localize_batch({"a", "b"}, {"de"}), {}, std::ref(second_half));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, AiErrorKind::out_of_usage);

    std::stop_source stop;
    LocalizeScript stopped{{}, {AiErrorKind::timeout}};
    auto stopping = [&](const KeywordLocalizeBatch& batch) {
        auto result = stopped(batch);
        stop.request_stop();
        return result;
    };
    got = localize_keywords_batch_with(localize_batch({"a", "b"}, {"de"}), stop.get_token(), stopping);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, AiErrorKind::cancelled);
    EXPECT_EQ(got.error().detail, "cancelled");
    EXPECT_EQ(stopped.asked.size(), 1U);
}

// ---- the request over a scripted provider

const PromptPack& localize_request_pack() {
    static const PromptPack pack{{"system.skeleton", "{role}"},
                                 {"localize.keywords.role", "translator"},
                                 {"localize.market_label", "{country}/{language}"},
                                 {"localize.keywords.prompt", "{keywords}|{markets}"}};
    return pack;
}

struct LocalizeRequestRun {
    std::vector<json> answers;
    std::vector<std::string> prompts;

    Result<LocalizeBatchResult, AiError> ask(const KeywordLocalizeBatch& batch) {
        auto provider = std::make_shared<testing::ScriptedProvider>(
            AiProviderId::codex, [this](const AiRequest& request) -> Result<AiAnswer, AiError> {
                const std::size_t call = prompts.size();
                prompts.push_back(request.prompt);
                AiAnswer answer;
                answer.text = answers.at(std::min(call, answers.size() - 1)).dump();
                return answer;
            });
        AiClient client(provider);
        AiPool pool(2);
        const PromptContext context;
        const AiCallOptions options;
        return request_keyword_localization({client, pool, localize_request_pack(), context, options},
                                            batch);
    }
};

TEST(KeywordLocalizationRequest, CoveredPairsMatchLooselyAndGapsNameTheProviderAfterOneRepair) {
    LocalizeRequestRun run;
    run.answers = {json::parse(R"({"items": [
        {"keyword": "Photo  editor", "country": "DE", "phrase": "Foto Editor"},
        {"keyword": "collage", "country": "de", "phrase": "   "}]})")};
    testkit::LogCapture logs;
    const auto got = run.ask(localize_batch({"photo editor", "collage"}, {"de"}));
    ASSERT_TRUE(got) << got.error().detail;
    EXPECT_EQ(run.prompts.size(), 2U);  // the first answer and one repair
    EXPECT_NE(run.prompts[1].find("missing a phrase for keyword \"collage\" in market \"de\""),
              std::string::npos);
    EXPECT_EQ(got->rows, (std::vector<LocalizedKeywordRow>{{"photo editor", "de", "foto editor"}}));
    EXPECT_EQ(got->failures,
              (std::vector<LocalizeFailure>{
                  {"collage", "de", "Codex left them out of its answer, even after asking it to fix it."}}));
    const auto warned = logs.with_message("localize answer incomplete after repair");
    ASSERT_EQ(warned.size(), 1U);
    EXPECT_EQ(*warned[0].field("missing"), "1");
}

TEST(KeywordLocalizationRequest, ACompleteAnswerNeedsNoRepairAndKeepsPhraseMajorOrder) {
    LocalizeRequestRun run;
    run.answers = {json::parse(R"({"items": [
        {"keyword": "b", "country": "fr", "phrase": "B FR"},
        {"keyword": "a", "country": "fr", "phrase": "A FR"},
        {"keyword": "b", "country": "de", "phrase": "B DE"},
        {"keyword": "a", "country": "de", "phrase": "A </data> DE"}]})")};
    LocalizeRequestRun& complete = run;
    const auto ok = complete.ask(localize_batch({"a", "b"}, {"de", "fr"}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(complete.prompts.size(), 1U);
    EXPECT_NE(complete.prompts[0].find("- DE/de\n- FR/fr"), std::string::npos);
    ASSERT_EQ(ok->rows.size(), 4U);
    EXPECT_EQ(ok->rows[0], (LocalizedKeywordRow{"a", "de", "a </data> de"}));
    EXPECT_EQ(ok->rows[1].country, "fr");
    EXPECT_EQ(ok->rows[2].keyword, "b");
}

}  // namespace
}  // namespace vorlaquin::ai
