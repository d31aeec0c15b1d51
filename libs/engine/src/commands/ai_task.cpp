#include "ai_task.hpp"

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/provider_choice.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kTarget = "engine::ai_task";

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
    std::string keys;
    for (const std::string& key : missing) keys += (keys.empty() ? "" : ", ") + key;
    log_event(LogLevel::error, kTarget, std::string(kPromptsMissingMessage), {{"keys", keys}});
    return unexpected(internal_error(std::string(kPromptsMissingMessage)));
}

ApiResult<AiProviderId> prepare_ai_task(Engine& engine, std::optional<AiProviderId> requested) {
    VQ_TRY(check_prompt_pack(*current_prompt_pack(engine)));
    const Settings settings = VQ_TRY(load_settings(engine));
    VQ_TRY(refuse_unselected_billed_provider(settings, requested));
    return primary_ai_provider(settings, requested);
}

}  // namespace vorlaquin::engine
