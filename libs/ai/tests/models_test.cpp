#include <gtest/gtest.h>

#include "vorlaquin/ai/models.hpp"
#include "vorlaquin/ai/setup.hpp"

namespace vorlaquin::ai {
namespace {

TEST(CodexModelCache, ListedModelsByPriority) {
    EXPECT_EQ(read_codex_model_cache("not json"), std::nullopt);
    EXPECT_EQ(read_codex_model_cache(R"({"models":{}})"), std::nullopt);
    EXPECT_EQ(read_codex_model_cache(R"({"models":[]})"), std::vector<ModelEntry>{});
    const auto models = read_codex_model_cache(R"({"models":[
        {"slug":"a","priority":5,"display_name":"A","supported_reasoning_levels":
            [{"effort":"low"},{"other":1},{"effort":"high"}]},
        {"slug":"b","display_name":""},
        {"slug":"hidden","visibility":"hide","priority":0},
        {"slug":"c","priority":1,"visibility":"list"},
        {"slug":"d","priority":5,"visibility":3},
        {"priority":0},
        "not an object",
        {"slug":"e","priority":1.5}
    ]})");
    ASSERT_TRUE(models);
    EXPECT_EQ(*models, (std::vector<ModelEntry>{{"c", "c", {}},
                                                {"a", "A", {"low", "high"}},
                                                {"d", "d", {}},
                                                {"b", "b", {}},
                                                {"e", "e", {}}}));
}

TEST(ModelEntries, OllamaEntryAndPrices) {
    EXPECT_EQ(ollama_model_entry("qwen3:8b"),
              (ModelEntry{"qwen3:8b", "qwen3:8b", {"low", "medium", "high"}}));
    const std::pair<double, const char*> prices[] = {
        {3, "3.00"}, {0, "0.00"}, {0.004, "0.0040"}, {0.00001, "0.0000"}, {0.125, "0.12"}};
    for (const auto& [price, text] : prices) EXPECT_EQ(price_text(price), text) << price;
}

TEST(SetupCommands, PerProviderAndStep) {
    using P = AiProviderId;
    using S = SetupStepKind;
    for (P p : {P::anthropic_api, P::openrouter}) {
        const auto info = provider_setup_info(p);
        for (S s : {S::install, S::sign_in, S::finish}) EXPECT_FALSE(setup_step(info, s)) << int(p);
    }
    for (std::size_t i = 0; i < kAiProviderCount; ++i) {
        const auto p = static_cast<P>(i);
        EXPECT_EQ(provider_setup_info(p).finish.has_value(), p == P::ollama);
    }
    EXPECT_EQ(provider_setup_info(P::ollama).finish->text, "ollama pull qwen3:8b");
    EXPECT_EQ(provider_setup_info(P::codex).install,
              (SetupCommand{"npm install -g @openai/codex", true, std::nullopt}));
    EXPECT_EQ(provider_setup_info(P::cursor).sign_in->text, "cursor-agent login");
    // Scripts piped into bash are shown with the vendor's page and never run.
    for (P p : {P::claude_code, P::opencode, P::cursor, P::grok, P::antigravity}) {
        const auto install = provider_setup_info(p).install;
        ASSERT_TRUE(install);
        EXPECT_NE(install->text.find("| bash"), std::string::npos);
        EXPECT_FALSE(install->runnable);
        ASSERT_TRUE(install->install_page);
        EXPECT_EQ(install->install_page->rfind("https://", 0), 0u);
    }
}

}  // namespace
}  // namespace vorlaquin::ai
