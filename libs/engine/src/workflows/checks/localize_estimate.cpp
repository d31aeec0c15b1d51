#include "vorlaquin/engine/checks/localize_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/pool.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/check_estimate.hpp"
#include "vorlaquin/engine/consoles/workflow_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/locale_targets.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kPlaceholderPhrase = "core phrase";
constexpr double kAiCallSeconds = 20;

// The description the localization would translate. Gathering the localization source is the
// localization run's own step, which the engine does not have yet.
ApiResult<std::string> localize_source_description(Engine&, const OptimizerDoc&) {
    return unexpected(workflow_not_available("localize_source"));
}

std::uint32_t localize_clamp(double value) {
    if (!(value > 0)) return 0;
    return static_cast<std::uint32_t>(
        std::min(value, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

bool is_english_locale(std::string_view locale) {
    if (locale.size() < 2 || !iequals_ascii(locale.substr(0, 2), "en")) return false;
    return locale.size() == 2 || locale[2] == '-' || locale[2] == '_';
}

std::uint32_t count_description_translations(const std::vector<std::string>& target_locales,
                                             std::string_view main_locale,
                                             std::string_view source_description) {
    if (trim_unicode(source_description).empty()) return 0;
    const bool main_english = is_english_locale(main_locale);
    std::uint32_t count = 0;
    for (const auto& locale : target_locales) {
        if (!is_english_locale(locale) || !main_english) ++count;
    }
    return count;
}

LocalizeSearchPlan plan_app_store_localize_searches(const std::vector<std::string>& target_locales,
                                                    const std::vector<std::string>& core_phrases) {
    LocalizeSearchPlan plan;
    for (const auto& locale : target_locales) {
        const rules::MarketInfo* market = rules::market_for_locale(Store::apple, locale);
        if (market == nullptr) continue;
        for (std::size_t i = 0; i < 3 * core_phrases.size(); ++i) {
            plan.new_searches.push_back(market->country);
        }
    }
    plan.ai_calls = localize_clamp(2.0 * static_cast<double>(target_locales.size()));
    plan.parallel = 1;
    return plan;
}

ApiResult<std::pair<std::uint32_t, std::uint32_t>> estimate_localize_searches(
    Engine& engine, Store store, const std::vector<std::pair<std::string, std::string>>& existing,
    const std::vector<std::string>& new_searches) {
    const double hit_rate = store == Store::google ? play_details_hit_rate(engine) : 0;
    CheckEstimateContext context;
    std::uint32_t cached = 0;
    double requests = 0;
    for (const auto& [country, phrase] : existing) {
        const CheckTarget target{country, phrase};
        const TargetCost cost =
            store == Store::google
                ? VQ_TRY(play_target_cost(context, engine, target, false, hit_rate))
                : VQ_TRY(app_store_target_cost(context, engine, target, false));
        if (cost.needs) {
            requests += cost.requests;
        } else {
            ++cached;
        }
    }
    for (const auto& country : new_searches) {
        requests += VQ_TRY(unsearched_target_cost(context, store, country, hit_rate)).requests;
    }
    return std::pair{cached, localize_clamp(std::round(requests))};
}

std::uint32_t localize_eta_seconds(LocalizeScope scope, double check_seconds, double ai_seconds) {
    const double total = scope == LocalizeScope::all ? std::max(check_seconds, ai_seconds)
                                                     : check_seconds + ai_seconds;
    return localize_clamp(std::ceil(total));
}

LocalizeSearchPlan plan_play_localize_searches(const std::vector<std::string>& target_locales,
                                               const std::vector<std::string>& core_phrases,
                                               std::uint32_t ai_concurrency) {
    std::vector<LocaleTarget> targets;
    for (const auto& locale : target_locales) {
        if (auto target = locale_target(Store::google, locale)) targets.push_back(*target);
    }
    LocalizeSearchPlan plan;
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& target : targets) {
        for (const auto& phrase : core_phrases) pairs.emplace(target.country, phrase);
    }
    plan.existing.assign(pairs.begin(), pairs.end());
    for (const auto& target : targets) {
        if (target.english) continue;
        for (std::size_t i = 0; i < core_phrases.size(); ++i) {
            plan.new_searches.push_back(target.country);
        }
    }
    std::size_t translated_batches = 0;
    for (const auto& batch : plan_localize_batches(targets)) {
        const bool translated = std::any_of(batch.begin(), batch.end(),
                                            [](const LocaleTarget& t) { return !t.english; });
        if (translated) ++translated_batches;
    }
    plan.ai_calls = localize_clamp(static_cast<double>(targets.size() + translated_batches));
    plan.parallel = ai_concurrency;
    return plan;
}

LocalizeSearchPlan plan_localize_searches(Store store,
                                          const std::vector<std::string>& target_locales,
                                          const std::vector<std::string>& core_phrases,
                                          std::uint32_t ai_concurrency) {
    if (store == Store::google) {
        return plan_play_localize_searches(target_locales, core_phrases, ai_concurrency);
    }
    return plan_app_store_localize_searches(target_locales, core_phrases);
}

void to_json(nlohmann::ordered_json& j, const LocalizeEstimate& estimate) {
    j = nlohmann::ordered_json::object();
    j["projectId"] = std::to_string(estimate.project_id);
    j["scope"] = wire::wire_name(estimate.scope);
    j["locales"] = estimate.locales;
    j["newLocales"] = estimate.new_locales;
    j["aiCalls"] = estimate.ai_calls;
    j["phrases"] = estimate.phrases;
    j["cached"] = estimate.cached;
    j["requests"] = estimate.requests;
    j["etaSeconds"] = estimate.eta_seconds;
    j["parallel"] = estimate.parallel;
}

ApiResult<LocalizeEstimate> estimate_localization(Engine& engine, std::string_view project_id,
                                                  std::optional<LocalizeScope> scope) {
    LocalizeEstimate estimate;
    estimate.scope = scope.value_or(LocalizeScope::markets);
    const storage::ProjectRow project = VQ_TRY(resolve_project(engine, project_id));
    estimate.project_id = project.id;
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    const std::string main_locale = doc.state.main_locale.value_or("en-US");

    const auto targets =
        VQ_TRY(localize_target_locales(engine, project.id, project.store, main_locale, std::nullopt,
                                       estimate.scope == LocalizeScope::all));
    std::vector<std::string> phrases;
    for (const auto& phrase : doc.state.core_phrases) {
        phrases.push_back(rules::normalize_phrase(phrase));
    }
    if (phrases.empty()) phrases.push_back(rules::normalize_phrase(kPlaceholderPhrase));

    const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project.id);
    }));
    std::uint32_t new_locales = 0;
    for (const auto& target : targets) {
        const bool listed = std::any_of(stored.begin(), stored.end(), [&](const auto& listing) {
            return ascii_lower(listing.locale) == ascii_lower(target);
        });
        if (!listed) ++new_locales;
    }

    const std::uint32_t concurrency =
        std::max<std::uint32_t>(1, ai::ai_pool_status(engine.ai_pool).limit);
    const LocalizeSearchPlan plan =
        plan_localize_searches(project.store, targets, phrases, concurrency);

    // A source that cannot be gathered only leaves the description translations out.
    std::uint32_t translations = 0;
    if (auto description = localize_source_description(engine, doc)) {
        translations = count_description_translations(targets, main_locale, *description);
    }

    const auto [cached, requests] =
        VQ_TRY(estimate_localize_searches(engine, project.store, plan.existing, plan.new_searches));
    estimate.locales = localize_clamp(static_cast<double>(targets.size()));
    estimate.new_locales = new_locales;
    estimate.ai_calls = localize_clamp(static_cast<double>(plan.ai_calls) + translations);
    estimate.phrases =
        localize_clamp(static_cast<double>(plan.existing.size() + plan.new_searches.size()));
    estimate.cached = cached;
    estimate.requests = requests;
    estimate.parallel = plan.parallel;
    const double request_time =
        std::chrono::duration<double>(request_seconds(engine, project.store)).count();
    const double check_seconds = static_cast<double>(requests) * request_time;
    const double ai_seconds = static_cast<double>(estimate.ai_calls) * kAiCallSeconds /
                              static_cast<double>(plan.parallel);
    estimate.eta_seconds = localize_eta_seconds(estimate.scope, check_seconds, ai_seconds);
    return estimate;
}

}  // namespace vorlaquin::engine
