#include "vorlaquin/engine/optimizer/locale_targets.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/localize_estimate.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

bool has_locale(const std::vector<std::string>& list, std::string_view locale) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& held) { return iequals_ascii(held, locale); });
}

std::string market_locale(const rules::MarketInfo& market) {
    if (market.keywordLocale) return *market.keywordLocale;
    if (!market.listingLocales.empty()) return market.listingLocales.front();
    return market.searchLanguage;
}

}  // namespace

std::vector<std::string> clean_locale_list(const std::vector<std::string>& list,
                                           std::string_view excluded) {
    std::vector<std::string> cleaned;
    for (const auto& text : list) {
        const std::string_view locale = trim_unicode(text);
        if (locale.empty() || iequals_ascii(locale, excluded) || has_locale(cleaned, locale)) {
            continue;
        }
        cleaned.emplace_back(locale);
    }
    return cleaned;
}

ApiResult<std::vector<std::string>> localize_target_locales(
    Engine& engine, std::int64_t project_id, Store store, std::string_view main_locale,
    const std::optional<std::vector<std::string>>& explicit_locales, bool all_locales) {
    if (explicit_locales && !explicit_locales->empty()) {
        return clean_locale_list(*explicit_locales, main_locale);
    }
    if (all_locales) {
        std::vector<std::string> table;
        for (const auto locale : rules::store_listing_locales(store)) table.emplace_back(locale);
        return clean_locale_list(table, main_locale);
    }
    const auto countries = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_project_markets(conn, project_id);
    }));
    std::vector<std::string> locales;
    for (const auto& country : countries) {
        const rules::MarketInfo* market = rules::find_market(store, country);
        if (market == nullptr) continue;
        std::string locale = market_locale(*market);
        if (iequals_ascii(locale, main_locale) || has_locale(locales, locale)) continue;
        locales.push_back(std::move(locale));
    }
    return locales;
}

void push_locale_once(std::vector<std::string>& list, std::string_view locale) {
    if (!has_locale(list, locale)) list.emplace_back(locale);
}

bool still_to_localize(std::string_view locale, const OptimizerState& state) {
    const bool failed = std::any_of(
        state.failed_locales.begin(), state.failed_locales.end(),
        [&](const LocaleFailure& failure) { return iequals_ascii(failure.locale, locale); });
    if (failed) return true;
    return std::none_of(state.locales.begin(), state.locales.end(), [&](const LocaleDraft& draft) {
        return draft.status != LocaleStatus::pending && iequals_ascii(draft.locale, locale);
    });
}

std::vector<std::string> remaining_locales(const std::vector<std::string>& targets,
                                           const OptimizerState& state) {
    std::vector<std::string> candidates;
    for (const auto& locale : targets) push_locale_once(candidates, locale);
    for (const auto& failure : state.failed_locales) push_locale_once(candidates, failure.locale);
    for (const auto& draft : state.locales) {
        if (draft.status == LocaleStatus::pending) push_locale_once(candidates, draft.locale);
    }
    std::erase_if(candidates,
                  [&](const std::string& locale) { return !still_to_localize(locale, state); });
    return candidates;
}

std::optional<LocaleTarget> locale_target(Store store, std::string_view locale) {
    const rules::MarketInfo* market = rules::market_for_locale(store, locale);
    if (market == nullptr) return std::nullopt;
    return LocaleTarget{std::string(locale), market->country, std::string(locale),
                        is_english_locale(trim_unicode(locale)), market};
}

std::vector<std::vector<LocaleTarget>> plan_localize_batches(std::vector<LocaleTarget> targets) {
    if (targets.empty()) return {};
    // Groups of input positions by market, in order of first appearance.
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::string> group_keys;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto key = std::find(group_keys.begin(), group_keys.end(), targets[i].country);
        if (key == group_keys.end()) {
            group_keys.push_back(targets[i].country);
            groups.push_back({i});
        } else {
            groups[static_cast<std::size_t>(key - group_keys.begin())].push_back(i);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });

    const std::size_t initial = std::max(
        groups.front().size(), (targets.size() + kLocalizeBatchMax - 1) / kLocalizeBatchMax);
    std::vector<std::vector<std::size_t>> batches(initial);
    for (const auto& group : groups) {
        for (const std::size_t member : group) {
            std::vector<std::size_t>* best = nullptr;
            for (auto& batch : batches) {
                if (batch.size() >= kLocalizeBatchMax) continue;
                const bool shares_market = std::any_of(batch.begin(), batch.end(), [&](auto j) {
                    return targets[j].country == targets[member].country;
                });
                if (shares_market) continue;
                if (best == nullptr || batch.size() < best->size()) best = &batch;
            }
            if (best == nullptr) {
                batches.push_back({member});
            } else {
                best->push_back(member);
            }
        }
    }

    std::vector<std::vector<LocaleTarget>> plan;
    for (auto& batch : batches) {
        if (batch.empty()) continue;
        std::sort(batch.begin(), batch.end());
        std::vector<LocaleTarget> members;
        for (const std::size_t j : batch) members.push_back(targets[j]);
        plan.push_back(std::move(members));
    }
    return plan;
}

}  // namespace vorlaquin::engine
