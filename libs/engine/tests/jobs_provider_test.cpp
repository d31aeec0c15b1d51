#include <gtest/gtest.h>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/ai_pause.hpp"
#include "vorlaquin/engine/provider_choice.hpp"

namespace vorlaquin::engine {
namespace {

using P = AiProviderId;
using testing::make_engine;
using testing::memory_db;

std::vector<P> chain_ids(const AiProvider& provider) {
    std::vector<P> out;
    const auto* chain = dynamic_cast<const ProviderChain*>(&provider);
    EXPECT_TRUE(chain);
    if (!chain) return out;
    for (const auto& p : chain->providers()) out.push_back(p->id());
    return out;
}

const std::vector<P> kLocal = {P::claude_code, P::codex,  P::opencode, P::ollama,
                               P::gemini,      P::cursor, P::grok,     P::antigravity};

std::vector<P> then_local(P first) {
    std::vector<P> out{first};
    for (P id : kLocal) {
        if (id != first) out.push_back(id);
    }
    return out;
}

class ProviderChoiceTest : public ::testing::Test {
  protected:
    std::shared_ptr<Engine> engine_with_settings(const nlohmann::json& settings) {
        auto engine = make_engine(memory_db(), {nullptr, 1.0, 0, ai_, nullptr, keychain_});
        EXPECT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", settings, testing::kStart);
        }));
        return engine;
    }
    std::shared_ptr<testing::FakeAiProviders> ai_ = std::make_shared<testing::FakeAiProviders>();
    std::shared_ptr<MemoryKeychain> keychain_ = std::make_shared<MemoryKeychain>();
};

TEST_F(ProviderChoiceTest, RequestElseSettingsWithFallbacksBehind) {
    struct Case {
        std::string name;
        nlohmann::json settings;
        std::optional<P> requested;
        std::vector<P> chain;  // empty: refused
        std::string code;
        std::string message;
    };
    const std::string billed = " is billed per use. Select it in Settings \u203A AI to use it.";
    const std::vector<Case> cases = {
        {"settings' provider first", {{"aiProvider", "codex"}}, std::nullopt, then_local(P::codex)},
        {"fallbacks off",
         {{"aiProvider", "codex"}, {"aiFallback", false}},
         std::nullopt,
         {P::codex}},
        {"pay-per-use provider selected",
         {{"aiProvider", "openrouter"}},
         std::nullopt,
         then_local(P::openrouter)},
        {"request before settings", {{"aiProvider", "codex"}}, P::gemini, then_local(P::gemini)},
        {"request without settings", nlohmann::json::object(), P::ollama, then_local(P::ollama)},
        {"selected pay-per-use requested",
         {{"aiProvider", "anthropic_api"}, {"aiFallback", false}},
         P::anthropic_api,
         {P::anthropic_api}},
        {"unselected pay-per-use requested",
         {{"aiProvider", "claude_code"}},
         P::anthropic_api,
         {},
         "invalid_input",
         "Anthropic API" + billed},
        {"pay-per-use requested, nothing selected",
         nlohmann::json::object(),
         P::openrouter,
         {},
         "invalid_input",
         "OpenRouter" + billed},
        {"nothing requested or selected",
         nlohmann::json::object(),
         std::nullopt,
         {},
         "ai_not_configured",
         "No AI provider is set up. Choose one in Settings \u203A AI."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = engine_with_settings(c.settings);
        auto provider = build_provider_chain(*engine, c.requested);
        if (c.chain.empty()) {
            ASSERT_FALSE(provider);
            EXPECT_EQ(provider.error(), api_error(c.code, c.message));
            continue;
        }
        ASSERT_TRUE(provider) << provider.error().message;
        EXPECT_EQ(chain_ids(**provider), c.chain);
        EXPECT_EQ((*provider)->id(), c.chain.front());
        EXPECT_EQ(static_cast<const ProviderChain&>(**provider).limits(), engine->provider_limits);
    }
}

TEST_F(ProviderChoiceTest, HandlesCarryTheKeyAndTheSelectedModel) {
    ASSERT_TRUE(KeychainSecretStore(keychain_).set("ai.openrouter", "sk-or-v1-key"));
    auto engine = engine_with_settings(
        {{"aiProvider", "openrouter"}, {"aiModel", "some/model"}, {"aiFallback", true}});
    auto provider = build_provider_chain(*engine, std::nullopt);
    ASSERT_TRUE(provider);
    const auto& handles = static_cast<const ProviderChain&>(**provider).providers();
    const auto& first = static_cast<const CallLogProvider&>(*handles.at(0));
    EXPECT_EQ(first.model(), "some/model");
    EXPECT_EQ(first.sink(), engine->ai_call_recorder);
    EXPECT_EQ(static_cast<const CallLogProvider&>(*handles.at(1)).model(), std::nullopt);
    ASSERT_EQ(ai_->made.size(), 9u);
    EXPECT_EQ(ai_->made[0],
              (std::pair<P, std::optional<std::string>>{P::openrouter, "sk-or-v1-key"}));
    EXPECT_EQ(ai_->made[1],
              (std::pair<P, std::optional<std::string>>{P::claude_code, std::nullopt}));
}

TEST_F(ProviderChoiceTest, AStandInReportingPayPerUseIsDropped) {
    ai_->reported_as[P::cursor] = P::openrouter;
    auto engine = engine_with_settings({{"aiProvider", "codex"}});
    auto provider = build_provider_chain(*engine, std::nullopt);
    ASSERT_TRUE(provider);
    EXPECT_EQ(chain_ids(**provider),
              (std::vector<P>{P::codex, P::claude_code, P::opencode, P::ollama, P::gemini, P::grok,
                              P::antigravity}));
}

TEST_F(ProviderChoiceTest, TheFirstHandleThatCannotBeMadeEndsTheChoice) {
    // An API key that the keychain cannot decode.
    keychain_->put_raw_item("ai.anthropic_api", "%%%");
    auto engine = engine_with_settings({{"aiProvider", "anthropic_api"}});
    auto keyless = build_provider_chain(*engine, std::nullopt);
    ASSERT_FALSE(keyless);
    EXPECT_EQ(keyless.error().code, "secret_store_error");
    EXPECT_TRUE(ai_->made.empty());

    ai_->failures[P::opencode] = api_error("internal", "no opencode here");
    auto partial = build_provider_chain(*engine, P::codex);
    ASSERT_FALSE(partial);
    EXPECT_EQ(partial.error().message, "no opencode here");
}

TEST_F(ProviderChoiceTest, APresetProviderStandsForEveryChoice) {
    auto preset = std::make_shared<testing::FakeProvider>(P::ollama);
    auto engine = make_engine(memory_db(), {nullptr, 1.0, 0, nullptr, preset});
    ASSERT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
        return storage::save_setting(conn, "app.settings", {{"aiModel", "llama3"}},
                                     testing::kStart);
    }));
    for (std::optional<P> requested : {std::optional<P>{}, std::optional<P>{P::codex}}) {
        auto provider = build_provider_chain(*engine, requested);
        ASSERT_TRUE(provider) << provider.error().message;
        const auto& handle = dynamic_cast<const CallLogProvider&>(**provider);
        EXPECT_EQ(handle.inner(), preset);
        EXPECT_EQ(handle.model(), "llama3");
    }
    // The billing rule still holds.
    EXPECT_EQ(build_provider_chain(*engine, P::openrouter).error().code, "invalid_input");
}

TEST_F(ProviderChoiceTest, WithoutTheAiLayerNothingCanBeBuilt) {
    auto engine = make_engine(memory_db(), {});
    ASSERT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
        return storage::save_setting(conn, "app.settings", {{"aiProvider", "codex"}},
                                     testing::kStart);
    }));
    EXPECT_EQ(build_provider_chain(*engine, std::nullopt).error().code, "unsupported");
}

TEST(AiProviderNamesTest, LayerAndSettingsNumberingsMapByName) {
    for (std::size_t i = 0; i < 10; ++i) {
        const auto id = static_cast<P>(i);
        EXPECT_EQ(provider_id_of(provider_kind_of(id)), id);
    }
    EXPECT_EQ(static_cast<int>(provider_kind_of(P::gemini)), 5);
    EXPECT_EQ(static_cast<int>(provider_kind_of(P::anthropic_api)), 4);
    EXPECT_EQ(provider_id_of(static_cast<ProviderKind>(10)), std::nullopt);
    EXPECT_EQ(provider_display_name(P::grok), "Grok Build");
}

TEST(AiProviderNamesTest, BuildFailuresBecomeNotInstalledErrors) {
    auto ai = std::make_shared<testing::FakeAiProviders>();
    auto engine = make_engine(memory_db(), {nullptr, 1.0, 0, ai});
    EXPECT_EQ(
        provider_error_to_ai_error(*engine, api_error("invalid_input", "key sk-1"), P::gemini),
        (AiError{"redacted(key sk-1)", false, AiErrorKind::not_installed, P::gemini}));
}

}  // namespace
}  // namespace vorlaquin::engine
