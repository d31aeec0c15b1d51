#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_provider.hpp"
#include "vorlaquin/ai/provider.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::ai {
namespace {

using K = AiErrorKind;
using P = AiProviderId;
using testing::ScriptedProvider;

// 2026-03-02 10:00:00 UTC.
const UtcTime kChainTen{std::chrono::milliseconds{1'772'445'600'000}};

// A stub that records the requests it gets and answers with the next scripted outcome (the last
// one repeats).
struct ChainStub {
    P id;
    std::vector<Result<AiAnswer, AiError>> outcomes;
    std::vector<AiRequest> seen;
    std::shared_ptr<ScriptedProvider> provider;

    ChainStub(P id_, std::vector<Result<AiAnswer, AiError>> outcomes_)
        : id(id_), outcomes(std::move(outcomes_)) {
        provider = std::make_shared<ScriptedProvider>(id, [this](const AiRequest& request) {
            seen.push_back(request);
            const std::size_t i = std::min(seen.size(), outcomes.size()) - 1;
            return outcomes[i];
        });
    }
};

Result<AiAnswer, AiError> chain_answer(std::string text) {
    AiAnswer answer;
    answer.text = std::move(text);
    return answer;
}

Result<AiAnswer, AiError> chain_failure(K kind, std::optional<P> id) {
    return unexpected(AiError{"detail", false, kind, id});
}

AiRequest chain_request() {
    AiCallOptions options;
    options.model = "opus";
    options.effort = "high";
    return new_ai_request(options, "test", "system", "prompt", nlohmann::json::object());
}

struct ChainFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kChainTen);
    std::shared_ptr<ProviderLimits> limits = std::make_shared<ProviderLimits>();

    ProviderChain chain(std::vector<ChainStub*> stubs) const {
        std::vector<std::shared_ptr<AiProvider>> providers;
        for (ChainStub* stub : stubs) providers.push_back(stub->provider);
        return ProviderChain(std::move(providers), limits, clock);
    }
    std::optional<UtcTime> limited(P id) const {
        return provider_limited_until(*limits, provider_kind_of(id), clock->now());
    }
};

TEST(ProviderChainRun, UsageLimitCoolsDownForAnHourAndStandInsGetNoModel) {
    ChainFixture f;
    ChainStub claude(P::claude_code,
                     {chain_failure(K::out_of_usage, P::claude_code), chain_answer("claude")});
    ChainStub codex(P::codex, {chain_answer("codex")});
    const ProviderChain chain = f.chain({&claude, &codex});
    testkit::LogCapture logs;

    auto first = chain.run(chain_request(), {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "codex");
    EXPECT_EQ(f.limited(P::claude_code), kChainTen + std::chrono::hours(1));
    ASSERT_EQ(claude.seen.size(), 1u);
    EXPECT_EQ(claude.seen[0].model, "opus");
    EXPECT_EQ(claude.seen[0].effort, "high");
    ASSERT_EQ(codex.seen.size(), 1u);
    EXPECT_EQ(codex.seen[0].model, std::nullopt);
    EXPECT_EQ(codex.seen[0].effort, std::nullopt);
    EXPECT_EQ(codex.seen[0].prompt, "prompt");
    const auto skipped = logs.with_message("provider unavailable, trying next");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(*skipped[0].field("from"), "ClaudeCode");
    EXPECT_EQ(skipped[0].target, "ai::providers");

    // Until 11:00:00 the limited provider is passed over; then it is asked again and a success
    // lifts its cool-down at once.
    f.clock->set_now(kChainTen + std::chrono::minutes(59) + std::chrono::seconds(59));
    ASSERT_EQ(chain.run(chain_request(), {})->text, "codex");
    EXPECT_EQ(claude.seen.size(), 1u);
    f.clock->set_now(kChainTen + std::chrono::hours(1));
    ASSERT_EQ(chain.run(chain_request(), {})->text, "claude");
    EXPECT_EQ(claude.seen.size(), 2u);
    EXPECT_EQ(f.limits->until.count(provider_kind_of(P::claude_code)), 0u);
}

TEST(ProviderChainRun, StopsAtOtherErrorsAndReportsTheLastUnavailable) {
    struct Case {
        const char* name;
        K first;
        K second;
        std::optional<K> result;  // none: the second answered
        std::size_t second_calls;
    };
    const Case cases[] = {
        {"timeout ends the run", K::timeout, K::timeout, K::timeout, 0},
        {"cancelled ends the run", K::cancelled, K::timeout, K::cancelled, 0},
        {"invalid output ends the run", K::invalid_output, K::timeout, K::invalid_output, 0},
        {"not installed falls through", K::not_installed, K::timeout, K::timeout, 1},
        {"signed out falls through", K::not_signed_in, K::not_installed, K::not_installed, 1},
    };
    for (const Case& c : cases) {
        ChainFixture f;
        ChainStub first(P::claude_code, {chain_failure(c.first, P::claude_code)});
        ChainStub second(P::codex, {chain_failure(c.second, P::codex)});
        auto out = f.chain({&first, &second}).run(chain_request(), {});
        ASSERT_FALSE(out) << c.name;
        EXPECT_EQ(out.error().kind, *c.result) << c.name;
        EXPECT_EQ(second.seen.size(), c.second_calls) << c.name;
    }
}

TEST(ProviderChainRun, EveryProviderLimitedTriesThemAllInOrder) {
    ChainFixture f;
    ChainStub claude(P::claude_code, {chain_failure(K::out_of_usage, P::claude_code)});
    ChainStub codex(P::codex, {chain_failure(K::out_of_usage, std::nullopt)});
    ChainStub ollama(P::ollama, {chain_answer("ollama")});
    limit_provider(*f.limits, provider_kind_of(P::claude_code), kChainTen + std::chrono::hours(1));

    // Three providers, the first in cool-down: the walk starts at the second, without model.
    ASSERT_EQ(f.chain({&claude, &codex, &ollama}).run(chain_request(), {})->text, "ollama");
    EXPECT_TRUE(claude.seen.empty());
    ASSERT_EQ(codex.seen.size(), 1u);
    EXPECT_EQ(codex.seen[0].model, std::nullopt);

    // All in cool-down: every one is tried, the first with the request unchanged; the last
    // unavailable error names its provider.
    ChainFixture g;
    limit_provider(*g.limits, provider_kind_of(P::claude_code), kChainTen + std::chrono::hours(1));
    limit_provider(*g.limits, provider_kind_of(P::codex), kChainTen + std::chrono::hours(1));
    claude.seen.clear();
    codex.seen.clear();
    auto out = g.chain({&claude, &codex}).run(chain_request(), {});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().kind, K::out_of_usage);
    EXPECT_EQ(out.error().provider, P::codex);
    ASSERT_EQ(claude.seen.size(), 1u);
    EXPECT_EQ(claude.seen[0].model, "opus");
    EXPECT_EQ(codex.seen.size(), 1u);
}

TEST(ProviderChainRun, ImagesStopAtAProviderThatCannotSeeThem) {
    ChainFixture f;
    ChainStub grok(P::grok, {chain_answer("grok")});
    ChainStub claude(P::claude_code, {chain_answer("claude")});
    AiRequest request = chain_request();
    request.images.push_back(AiImage{"image/png", "png bytes"});
    auto out = f.chain({&grok, &claude}).run(request, {});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(),
              (AiError{"this AI cannot see images", false, K::provider_error, P::grok}));
    EXPECT_TRUE(grok.seen.empty());
    EXPECT_TRUE(claude.seen.empty());

    // Without images Grok answers.
    EXPECT_EQ(f.chain({&grok, &claude}).run(chain_request(), {})->text, "grok");
}

TEST(ProviderChainRun, FallbackOffKeepsTheLimitAndFails) {
    ChainFixture f;
    ChainStub claude(P::claude_code, {chain_failure(K::out_of_usage, P::claude_code)});
    auto out = f.chain({&claude}).run(chain_request(), {});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().kind, K::out_of_usage);
    EXPECT_EQ(f.limited(P::claude_code), kChainTen + std::chrono::hours(1));
}

}  // namespace
}  // namespace vorlaquin::ai
