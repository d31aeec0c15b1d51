// What localizing the chosen listing would cost before it runs: AI calls, store searches, store
// requests and time. The pieces that need only the target locales and core phrases are here; the
// whole estimate reads the optimizer document, which is not part of the engine yet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

// "en", or a tag starting with "en-" or "en_", ASCII case ignored.
bool is_english_locale(std::string_view locale);

// Description translations: one per non-English target locale, and one per English target locale
// when the main locale is not English; none for a blank source description.
std::uint32_t count_description_translations(const std::vector<std::string>& target_locales,
                                             std::string_view main_locale,
                                             std::string_view source_description);

// The searches and AI calls of an App Store localization: for each target locale that maps to a
// market, its country three times per core phrase; two AI calls per target locale; one at a time.
struct LocalizeSearchPlan {
    std::vector<std::pair<std::string, std::string>> existing;  // (country, phrase)
    std::vector<std::string> new_searches;                      // countries
    std::uint32_t ai_calls = 0;
    std::uint32_t parallel = 1;
};
LocalizeSearchPlan plan_app_store_localize_searches(const std::vector<std::string>& target_locales,
                                                    const std::vector<std::string>& core_phrases);

// The searches' cost, existing searches first, costed like rank-check targets that are not
// forced, then each new search as never made. Gives (cached, requests).
ApiResult<std::pair<std::uint32_t, std::uint32_t>> estimate_localize_searches(
    Engine& engine, Store store, const std::vector<std::pair<std::string, std::string>>& existing,
    const std::vector<std::string>& new_searches);

// Whole seconds: the larger of the check and AI times for scope `all`, their sum for `markets`,
// rounded up and clamped to 32 bits.
std::uint32_t localize_eta_seconds(LocalizeScope scope, double check_seconds, double ai_seconds);

// The `localize_estimate` command: checks the project id and reads the project, then answers
// unsupported "load_optimizer_doc is not available yet" until the optimizer document is readable.
ApiStatus estimate_localization(Engine& engine, std::string_view project_id,
                                std::optional<LocalizeScope> scope);

}  // namespace vorlaquin::engine
