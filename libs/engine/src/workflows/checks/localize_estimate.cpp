#include "vorlaquin/engine/checks/localize_estimate.hpp"

#include <cmath>
#include <limits>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/check_estimate.hpp"
#include "vorlaquin/engine/consoles/workflow_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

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

ApiStatus estimate_localization(Engine& engine, std::string_view project_id,
                                std::optional<LocalizeScope>) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    VQ_TRY(with_db(engine,
                   [&](storage::Connection& conn) { return storage::read_project(conn, id); }));
    return unexpected(workflow_not_available("load_optimizer_doc"));
}

}  // namespace vorlaquin::engine
