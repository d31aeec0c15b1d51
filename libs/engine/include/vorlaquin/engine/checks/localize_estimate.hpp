// What localizing the chosen listing would cost before it runs: the locales, AI calls, store
// searches, store requests and time. Reads the project, its optimizer document, its markets and
// stored listings and today's stored searches; writes nothing. Each database read takes the
// engine's lock for that read only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

struct LocalizeEstimate {
    std::int64_t project_id = 0;
    LocalizeScope scope = LocalizeScope::markets;
    std::uint32_t locales = 0;      // target locales
    std::uint32_t new_locales = 0;  // target locales without a stored listing
    std::uint32_t ai_calls = 0;
    std::uint32_t phrases = 0;  // existing plus new searches
    std::uint32_t cached = 0;   // existing searches that need no request
    std::uint32_t requests = 0;
    std::uint32_t eta_seconds = 0;
    std::uint32_t parallel = 1;  // AI calls assumed to run at once
};

// {projectId (decimal text), scope, locales, newLocales, aiCalls, phrases, cached, requests,
// etaSeconds, parallel}.
void to_json(nlohmann::ordered_json& j, const LocalizeEstimate& estimate);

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

// The searches and AI calls of a Google Play localization over the targets with a market: the
// distinct (country, phrase) pairs as existing searches, by country then phrase; one new search per
// non-English target and phrase; an AI call per target plus one per batch holding a non-English
// target; `ai_concurrency` at once.
LocalizeSearchPlan plan_play_localize_searches(const std::vector<std::string>& target_locales,
                                               const std::vector<std::string>& core_phrases,
                                               std::uint32_t ai_concurrency);

// The plan of the store's localization.
LocalizeSearchPlan plan_localize_searches(Store store,
                                          const std::vector<std::string>& target_locales,
                                          const std::vector<std::string>& core_phrases,
                                          std::uint32_t ai_concurrency);

// The searches' cost, existing searches first, costed like rank-check targets that are not
// forced, then each new search as never made. Gives (cached, requests).
ApiResult<std::pair<std::uint32_t, std::uint32_t>> estimate_localize_searches(
    Engine& engine, Store store, const std::vector<std::pair<std::string, std::string>>& existing,
    const std::vector<std::string>& new_searches);

// Whole seconds: the larger of the check and AI times for scope `all`, their sum for `markets`,
// rounded up and clamped to 32 bits.
std::uint32_t localize_eta_seconds(LocalizeScope scope, double check_seconds, double ai_seconds);

// The `localize_estimate` command (scope `markets` when none is given). The core phrases are the
// document's, or the placeholder "core phrase" without any. Failures: the project id's, the
// project's and the optimizer document's errors, storage failures, and invalid_input "unknown
// market \"{country}\"" for a Google Play search in a market without a catalogue entry.
ApiResult<LocalizeEstimate> estimate_localization(Engine& engine, std::string_view project_id,
                                                  std::optional<LocalizeScope> scope);

}  // namespace vorlaquin::engine
