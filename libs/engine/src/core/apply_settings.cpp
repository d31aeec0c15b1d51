#include <algorithm>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/netkit/limiter.hpp"
#include "vorlaquin/storage/ai_calls.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::engine {

void apply_settings(Engine& engine, const Settings& settings) {
    engine.ai_pool.set_limit(std::clamp<std::uint32_t>(settings.ai_concurrency, 1, 4));
    engine.ai_call_recorder->set_keep_full_text(settings.ai_log_full_text);
    if (!settings.ai_log_full_text) {
        auto cleared = engine.db.writer->lock().and_then(
            [](auto guard) { return storage::clear_ai_call_texts(*guard); });
        if (!cleared) {
            log_event(LogLevel::warn, "engine::ai_calls", "could not clear AI call log text",
                      {{"error", cleared.error().message()}});
        }
    }
    const auto& stores = engine.store_clients;
    const bool fast = settings.check_speed == CheckSpeed::fast;
    if (stores.app_store) stores.app_store->http().limiter().set_fast(fast);
    if (stores.play_store) stores.play_store->pacer().set_fast(fast);
}

}  // namespace vorlaquin::engine
