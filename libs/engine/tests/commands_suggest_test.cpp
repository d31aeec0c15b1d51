// `keywords.suggest` through the command entry: refused before anything is queued when no AI
// provider is set up or the data bundle lacks a prompt template.
#include <gtest/gtest.h>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

// The embedded bundle less the template `system.skeleton`.
class SuggestSkeletonlessBundle final : public DataBundleSource {
    std::shared_ptr<DataBundleSource> embedded_ = embedded_data_bundle();

  public:
    Result<std::shared_ptr<const DataBundle>, std::string> current() override {
        auto embedded = VQ_TRY(embedded_->current());
        auto pack = std::make_shared<ai::PromptPack>(*embedded->prompts);
        pack->erase("system.skeleton");
        auto bundle = std::make_shared<DataBundle>(*embedded);
        bundle->prompts = std::move(pack);
        return std::shared_ptr<const DataBundle>(std::move(bundle));
    }
};

class SuggestCommandTest : public testing::CommandsFixture {
  protected:
    void configure(EngineConfig& config) override {
        CommandsFixture::configure(config);
        if (skeletonless_) config.data_bundle = std::make_shared<SuggestSkeletonlessBundle>();
    }
    ApiStatus suggest() {
        const auto project = add_project("Notes", "1");
        return run_action(*engine_, Action{KeywordsSuggest{std::to_string(project), 5u, std::nullopt}},
                          CommandOrigin::app);
    }
    bool skeletonless_ = false;
};

class SuggestCommandSkeletonlessTest : public SuggestCommandTest {
  protected:
    void SetUp() override {
        skeletonless_ = true;
        SuggestCommandTest::SetUp();
    }
};

TEST_F(SuggestCommandTest, WithoutAProviderItIsNotConfiguredAndQueuesNothing) {
    const auto status = suggest();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), api_error("ai_not_configured",
                                        "No AI provider is set up. Choose one in Settings \u203A AI."));
    EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(SuggestCommandSkeletonlessTest, ABundleWithoutTheSkeletonIsLoggedAndQueuesNothing) {
    select_ai("codex");
    testkit::LogCapture logs;
    const auto status = suggest();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "asset bundle lacks prompt templates");
    const auto events = logs.with_message("asset bundle lacks prompt templates");
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(*events[0].field("missing"), R"(["system.skeleton"])");
    EXPECT_TRUE(queued_tasks().empty());
}

}  // namespace
}  // namespace vorlaquin::engine
