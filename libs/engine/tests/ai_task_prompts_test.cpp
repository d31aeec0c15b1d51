// An AI task starts only when the data bundle holds every prompt template the tasks require.
#include <gtest/gtest.h>

#include "commands/ai_task.hpp"
#include "engine_fixture.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

// A readable bundle without prompt templates.
class PromptlessBundle final : public DataBundleSource {
  public:
    Result<std::shared_ptr<const DataBundle>, std::string> current() override {
        return std::shared_ptr<const DataBundle>(std::make_shared<DataBundle>());
    }
};

class AiTaskPromptsTest : public EngineFixture {};

class AiTaskPromptlessTest : public EngineFixture {
  protected:
    void configure(EngineConfig& config) override {
        config.data_bundle = std::make_shared<PromptlessBundle>();
    }
};

TEST_F(AiTaskPromptsTest, EmbeddedBundleHoldsEveryRequiredTemplate) {
    EXPECT_TRUE(check_prompt_pack(*current_prompt_pack(*engine_)).has_value());
}

TEST(AiTaskPromptCheck, MissingKeysAreLoggedAndRefused) {
    testkit::LogCapture logs;
    ai::PromptPack pack = ai::bundled_prompt_pack();
    pack.erase("copy.role");
    pack.erase("system.avoid");
    const auto status = check_prompt_pack(pack);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message, "asset bundle lacks prompt templates");
    const auto events = logs.with_message("asset bundle lacks prompt templates");
    ASSERT_EQ(events.size(), 1U);
    ASSERT_NE(events[0].field("keys"), nullptr);
    EXPECT_EQ(*events[0].field("keys"), "copy.role, system.avoid");
}

TEST_F(AiTaskPromptlessTest, TaskDoesNotStartWithoutTemplates) {
    testkit::LogCapture logs;
    const auto provider = prepare_ai_task(*engine_, AiProviderId::claude_code);
    ASSERT_FALSE(provider.has_value());
    EXPECT_EQ(provider.error().message, "asset bundle lacks prompt templates");
    const auto events = logs.with_message("asset bundle lacks prompt templates");
    ASSERT_EQ(events.size(), 1U);
    EXPECT_NE(events[0].field("keys")->find("system.skeleton"), std::string::npos);
}

}  // namespace
}  // namespace vorlaquin::engine::testing
