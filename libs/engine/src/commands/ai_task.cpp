#include "ai_task.hpp"

#include "vorlaquin/engine/provider_choice.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine {

ApiResult<AiProviderId> prepare_ai_task(Engine& engine, std::optional<AiProviderId> requested) {
    const Settings settings = VQ_TRY(load_settings(engine));
    VQ_TRY(refuse_unselected_billed_provider(settings, requested));
    return primary_ai_provider(settings, requested);
}

}  // namespace vorlaquin::engine
