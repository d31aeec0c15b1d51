#include "vorlaquin/engine/ai/ai_task.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/provider_choice.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kTarget = "engine::engine";

}  // namespace

std::shared_ptr<const ai::PromptPack> current_prompt_pack(Engine& engine) {
    if (engine.data_bundle) {
        if (auto bundle = engine.data_bundle->current(); bundle && *bundle && (*bundle)->prompts) {
            return (*bundle)->prompts;
        }
    }
    return std::make_shared<const ai::PromptPack>();
}

ApiStatus check_prompt_pack(const ai::PromptPack& pack) {
    const std::vector<std::string> missing =
        ai::missing_prompt_keys(pack, ai::required_prompt_keys());
    if (missing.empty()) return {};
    log_event(LogLevel::warn, kTarget, kPromptsMissingMessage,
              {{"missing", nlohmann::json(missing).dump()}});
    return unexpected(internal_error(std::string(kPromptsMissingMessage)));
}

ApiResult<AiTaskContext> prepare_ai_task(Engine& engine, std::optional<AiProviderId> requested) {
    // The task's own copy: a bundle that changes later does not reach a prepared task.
    auto prompts = std::make_shared<const ai::PromptPack>(*current_prompt_pack(engine));
    VQ_TRY(check_prompt_pack(*prompts));
    // A provider the engine was given ready-made stands in for the built one, but only once the
    // settings name a provider at all.
    const Settings settings = VQ_TRY(load_settings(engine));
    VQ_TRY(refuse_unselected_billed_provider(settings, requested));
    VQ_TRY(primary_ai_provider(settings, requested));
    auto provider = VQ_TRY(build_provider_chain(engine, requested));
    return AiTaskContext{std::make_shared<ai::AiClient>(std::move(provider)), &engine.ai_pool,
                         std::move(prompts)};
}

bool ai_task_available(Engine& engine) { return prepare_ai_task(engine, std::nullopt).has_value(); }

}  // namespace vorlaquin::engine
