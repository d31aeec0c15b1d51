#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_provider.hpp"
#include "vorlaquin/ai/connection_test.hpp"
#include "vorlaquin/ai/provider_factory.hpp"

namespace vorlaquin::ai {
namespace {

using K = AiErrorKind;
using P = AiProviderId;
using testing::ScriptedProvider;

std::shared_ptr<ScriptedProvider> status_provider(P id, std::string reply_text) {
    return std::make_shared<ScriptedProvider>(id, [reply_text](const AiRequest& request) {
        EXPECT_EQ(request.task, "connection_test");
        EXPECT_EQ(request.timeout, std::chrono::seconds(90));
        EXPECT_EQ(request.model, std::nullopt);
        AiAnswer answer;
        answer.text = reply_text;
        return Result<AiAnswer, AiError>(answer);
    });
}

TEST(DefaultStatus, HttpProvidersNeedNoInstallationButAreAskedForTheirAccount) {
    auto openrouter = status_provider(P::openrouter, "");
    openrouter->account = CliAccountStatus{false, false, "No OpenRouter API key is set."};
    const ProviderStatus status = openrouter->status({});
    EXPECT_TRUE(status.installations.empty());
    EXPECT_EQ(status.in_use, std::nullopt);
    ASSERT_TRUE(status.account);
    ASSERT_TRUE(status.failure);
    EXPECT_EQ(status.failure->kind, K::not_signed_in);
    EXPECT_EQ(status.failure->detail, "No OpenRouter API key is set.");
    EXPECT_EQ(status.provider, P::openrouter);
    EXPECT_FALSE(status.ready);
}

TEST(DefaultStatus, AccountErrorsAndMessagesAreStampedRedactedAndCut) {
    auto codex = status_provider(P::codex, "");
    codex->installations = {{"/bin/codex", "0.10.0", AiInstallSource::path}};
    codex->account = unexpected(AiError{"slow", false, K::timeout, std::nullopt});
    const ProviderStatus failed = codex->status({});
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->kind, K::timeout);
    EXPECT_EQ(failed.failure->provider, P::codex);
    EXPECT_EQ(failed.account, std::nullopt);

    codex->account = CliAccountStatus{false, false,
                                      "key sk-ant-api03-abcdefghijklmnop " + std::string(900, 'x')};
    const ProviderStatus signed_out = codex->status({});
    ASSERT_TRUE(signed_out.failure);
    EXPECT_EQ(signed_out.failure->detail.rfind("key [redacted] xxx", 0), 0u);
    EXPECT_EQ(signed_out.failure->detail.size(), 800u + std::string("\u2026").size());
    EXPECT_TRUE(signed_out.account);

    codex->account = CliAccountStatus{false, false, std::nullopt};
    EXPECT_EQ(codex->status({}).failure->detail, "");
}

TEST(ConnectionTest, TheAnswerFiveWithSpacesIsOkAndAWordIsNot) {
    struct Case {
        const char* reply;
        std::optional<std::string> answer;
        bool ok;
    };
    const Case cases[] = {
        {R"({"answer": " 5 "})", " 5 ", true},
        {R"({"answer": "five"})", "five", false},
    };
    for (const Case& c : cases) {
        const ConnectionTest test = status_provider(P::codex, c.reply)->test_connection({});
        EXPECT_EQ(test.answer, c.answer) << c.reply;
        EXPECT_EQ(test.ok, c.ok) << c.reply;
        EXPECT_EQ(test.failure, std::nullopt) << c.reply;
    }
    // Still not an answer after the repair round: the failure, stamped with the tested provider.
    const ConnectionTest broken = status_provider(P::codex, "no json")->test_connection({});
    EXPECT_FALSE(broken.ok);
    ASSERT_TRUE(broken.failure);
    EXPECT_EQ(broken.failure->kind, K::invalid_output);
    EXPECT_EQ(broken.failure->provider, P::codex);
}

TEST(ConnectionTest, AChainFallsBackToAUsableProvider) {
    auto claude = std::make_shared<ScriptedProvider>(P::claude_code, [](const AiRequest&) {
        return Result<AiAnswer, AiError>(
            unexpected(AiError{"no installation found", false, K::not_installed, P::claude_code}));
    });
    ProviderChain chain({claude, status_provider(P::codex, R"({"answer":"5"})")},
                        std::make_shared<ProviderLimits>());
    const ConnectionTest test = chain.test_connection({});
    EXPECT_TRUE(test.ok);
    EXPECT_EQ(test.failure, std::nullopt);

    ProviderChain lone({claude}, std::make_shared<ProviderLimits>());
    const ConnectionTest failed = lone.test_connection({});
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->kind, K::not_installed);
    EXPECT_EQ(failed.failure->provider, P::claude_code);
}

TEST(MakeProvider, BuildsEveryBackEnd) {
    for (const P id : {P::claude_code, P::codex, P::opencode, P::ollama, P::gemini, P::cursor,
                       P::grok, P::antigravity, P::openrouter, P::anthropic_api}) {
        const auto provider = make_provider(AiProviderSetup{id});
        EXPECT_EQ(provider->id(), id);
        EXPECT_EQ(provider->sees_images(), provider_sees_images(id));
    }
}

}  // namespace
}  // namespace vorlaquin::ai
