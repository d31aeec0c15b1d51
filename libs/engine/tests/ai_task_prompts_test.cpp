// An AI task starts only when the data bundle holds every prompt template the tasks require, and
// each preparation gets its own templates copy and its own client.
#include <gtest/gtest.h>

#include <mutex>

#include "engine_fixture.hpp"
#include "jobs_test_support.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

// A readable bundle whose templates a test may swap.
class PromptTaskBundle final : public DataBundleSource {
  public:
    explicit PromptTaskBundle(ai::PromptPack pack) : pack_(std::move(pack)) {}
    Result<std::shared_ptr<const DataBundle>, std::string> current() override {
        std::lock_guard lock(mutex_);
        auto bundle = std::make_shared<DataBundle>();
        if (!pack_.empty()) bundle->prompts = std::make_shared<const ai::PromptPack>(pack_);
        return std::shared_ptr<const DataBundle>(std::move(bundle));
    }
    void replace(ai::PromptPack pack) {
        std::lock_guard lock(mutex_);
        pack_ = std::move(pack);
    }

  private:
    std::mutex mutex_;
    ai::PromptPack pack_;
};

ai::PromptPack prompt_task_pack_without(std::initializer_list<std::string_view> keys) {
    ai::PromptPack pack = ai::bundled_prompt_pack();
    for (auto key : keys) pack.erase(pack.find(key));
    return pack;
}

class AiTaskPrepareTest : public ::testing::Test {
  protected:
    std::shared_ptr<Engine> engine_with(ai::PromptPack pack, const nlohmann::json& settings) {
        bundle_ = std::make_shared<PromptTaskBundle>(std::move(pack));
        EngineConfig config;
        config.db = memory_db();
        config.clock_override = std::make_shared<ManualClock>();
        config.pump_interval = std::chrono::hours(1);
        config.ai_providers = ai_;
        config.data_bundle = bundle_;
        config.secrets = std::make_shared<KeychainSecretStore>(std::make_shared<MemoryKeychain>());
        auto engine = new_engine(std::move(config));
        EXPECT_TRUE(engine) << engine.error().message;
        EXPECT_TRUE(with_db(**engine, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", settings, kStart);
        }));
        return *engine;
    }

    std::shared_ptr<FakeAiProviders> ai_ = std::make_shared<FakeAiProviders>();
    std::shared_ptr<PromptTaskBundle> bundle_;
};

TEST_F(AiTaskPrepareTest, EmbeddedBundleHoldsEveryRequiredTemplate) {
    EXPECT_TRUE(check_prompt_pack(ai::bundled_prompt_pack()).has_value());
    EXPECT_EQ(ai::required_prompt_keys().size(), 73U);
}

TEST_F(AiTaskPrepareTest, MissingTemplatesAreWarnedInTableOrderAndNoProviderIsBuilt) {
    struct Case {
        const char* name;
        ai::PromptPack pack;
        std::string missing;
    };
    std::string every_key;
    for (auto key : ai::required_prompt_keys()) {
        every_key += (every_key.empty() ? "[\"" : ",\"") + std::string(key) + "\"";
    }
    every_key += "]";
    const Case cases[] = {
        {"only the skeleton", prompt_task_pack_without({"system.skeleton"}),
         R"(["system.skeleton"])"},
        {"two keys", prompt_task_pack_without({"system.avoid", "copy.role"}),
         R"(["copy.role","system.avoid"])"},
        {"no templates at all", {}, every_key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = engine_with(c.pack, {{"aiProvider", "codex"}});
        testkit::LogCapture logs;
        const auto prepared = prepare_ai_task(*engine, std::nullopt);
        ASSERT_FALSE(prepared);
        EXPECT_EQ(prepared.error().message, "asset bundle lacks prompt templates");
        EXPECT_FALSE(ai_task_available(*engine));
        const auto events = logs.with_message("asset bundle lacks prompt templates");
        ASSERT_EQ(events.size(), 2U);
        EXPECT_EQ(events[0].level, LogLevel::warn);
        EXPECT_EQ(events[0].target, "engine::engine");
        ASSERT_NE(events[0].field("missing"), nullptr);
        EXPECT_EQ(*events[0].field("missing"), c.missing);
        EXPECT_TRUE(ai_->made.empty());
    }
}

TEST_F(AiTaskPrepareTest, NoProviderSelectedOrRequestedIsNotConfigured) {
    auto engine = engine_with(ai::bundled_prompt_pack(), nlohmann::json::object());
    const auto prepared = prepare_ai_task(*engine, std::nullopt);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error(), api_error("ai_not_configured",
                                          "No AI provider is set up. Choose one in Settings \u203A AI."));
    EXPECT_FALSE(ai_task_available(*engine));
}

TEST_F(AiTaskPrepareTest, APreparedTaskKeepsItsTemplatesCopyExtraKeysAndEmptyTemplatesIncluded) {
    ai::PromptPack pack = ai::bundled_prompt_pack();
    pack["copy.role"] = "";
    pack["extra.key"] = "kept";
    auto engine = engine_with(pack, {{"aiProvider", "codex"}, {"aiFallback", false}});
    auto prepared = prepare_ai_task(*engine, std::nullopt);
    ASSERT_TRUE(prepared) << prepared.error().message;
    EXPECT_TRUE(ai_task_available(*engine));
    EXPECT_EQ(prepared->pool, &engine->ai_pool);
    EXPECT_EQ(prepared->prompts->at("extra.key"), "kept");
    EXPECT_EQ(ai::current_provider(*prepared->client)->id(), AiProviderId::codex);

    bundle_->replace({});
    EXPECT_EQ(*prepared->prompts, pack);
    EXPECT_FALSE(ai_task_available(*engine));
}

TEST_F(AiTaskPrepareTest, EveryPreparationHasAClientOfItsOwn) {
    auto engine = engine_with(ai::bundled_prompt_pack(), {{"aiProvider", "codex"}});
    auto first = prepare_ai_task(*engine, std::nullopt);
    auto second = prepare_ai_task(*engine, AiProviderId::gemini);
    ASSERT_TRUE(first && second);
    first->client->select(std::make_shared<FakeProvider>(AiProviderId::grok));
    EXPECT_EQ(ai::current_provider(*first->client)->id(), AiProviderId::grok);
    EXPECT_NE(ai::current_provider(*second->client)->id(), AiProviderId::grok);
}

TEST_F(AiTaskPrepareTest, ABilledProviderIsPreparedOnlyWhileSelected) {
    auto engine = engine_with(ai::bundled_prompt_pack(), {{"aiProvider", "claude_code"}});
    const auto refused = prepare_ai_task(*engine, AiProviderId::openrouter);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              api_error("invalid_input",
                        "OpenRouter is billed per use. Select it in Settings \u203A AI to use it."));
}

}  // namespace
}  // namespace vorlaquin::engine::testing
