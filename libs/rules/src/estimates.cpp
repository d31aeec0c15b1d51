#include "vorlaquin/rules/estimates.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/brand_search.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace vorlaquin::rules {
namespace {

constexpr std::size_t kDifficultyResults = 10;
constexpr std::size_t kVolumeResults = 50;
// log10 of ten million and one: a page whose apps sum to ten million or more has volume 100.
constexpr double kVolumeLogCeiling = 7.000000043429446;
constexpr std::size_t kMinSharedApps = 5;

std::uint8_t score_0_100(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(x), 0.0, 100.0));
}

std::optional<std::string_view> view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

bool is_excluded(std::span<const std::string> excluded_ids, std::string_view id) {
    return std::find(excluded_ids.begin(), excluded_ids.end(), id) != excluded_ids.end();
}

std::uint32_t saturate_u32(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

double app_weight(const AppSummary& app, bool use_installs) {
    const double ratings = static_cast<double>(app.rating_count);
    if (!use_installs) return ratings;
    const double installs = app.installs ? static_cast<double>(*app.installs) / 60.0 : 0.0;
    if (std::isnan(installs)) return ratings;
    if (ratings > 0 && installs > 0) return std::sqrt(ratings * installs);
    return std::max(ratings, installs);
}

SerpDifficulty serp_difficulty(const SerpPage& page, bool use_installs, double density) {
    // The same measure as the brand-search rules' difficulty of a result list; only the record
    // shapes differ.
    const std::size_t n = std::min(page.results.size(), kDifficultyResults);
    std::vector<SearchResultApp> apps;
    apps.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const AppSummary& app = page.results[i];
        apps.push_back({app.id, app.name, view(app.subtitle), view(app.developer), app.rating_count,
                        app.installs});
    }
    const std::optional<std::uint8_t> difficulty = difficulty_from_results(
        SearchResults{page.phrase, use_installs, apps}, std::isnan(density) ? 1.0 : density);
    if (!difficulty) return {};
    return {true, *difficulty};
}

SerpEstimate estimate_difficulty(const SerpPage& page, bool use_installs,
                                 std::span<const std::string> excluded_ids, double density) {
    if (page.result_ids.empty() && page.results.empty()) return {0, 0};
    const SerpDifficulty difficulty = serp_difficulty(page, use_installs, density);
    if (!difficulty.usable) return {};

    const PhraseTerms phrase = non_generic_tokens(page.phrase);
    double full = 0;
    std::vector<double> partial;
    const std::size_t n = std::min(page.results.size(), kVolumeResults);
    for (std::size_t i = 0; i < n; ++i) {
        const AppSummary& app = page.results[i];
        if (is_excluded(excluded_ids, app.id)) continue;
        const float strength = name_match_strength(phrase, app.name, view(app.subtitle));
        const double c = static_cast<double>(strength) * app_weight(app, use_installs);
        if (strength >= 1.0F) {
            full += c;
        } else if (c > 0) {
            partial.push_back(c);
        }
    }

    // A partial match alone counts a quarter of its weight; beside heavier partial matches at most
    // two thirds of their sum, never more than itself.
    std::sort(partial.begin(), partial.end(),
              [](double a, double b) { return std::strong_order(a, b) > 0; });
    for (std::size_t k = 0; k < partial.size(); ++k) {
        double others = 0;
        for (std::size_t j = 0; j < partial.size(); ++j) {
            if (j != k) others += partial[j];
        }
        partial[k] = std::min(partial[k], std::max(partial[k] * 0.25, others * 0.4 / 0.6));
    }
    double total = full;
    for (const double v : partial) total += v;
    const double x = std::min(std::log10(std::max(total, 0.0) + 1.0) / kVolumeLogCeiling, 1.0);
    return {score_0_100(100.0 * x * x), difficulty.difficulty};
}

EstimateCounts estimate_input_counts(const SerpPage& page, bool rated_only) {
    std::unordered_map<std::string_view, const AppSummary*> by_id;
    by_id.reserve(page.results.size());
    for (const auto& app : page.results) by_id[app.id] = &app;
    EstimateCounts counts;
    counts.result_count = saturate_u32(page.result_ids.size());
    const std::size_t top = std::min(page.result_ids.size(), kDifficultyResults);
    counts.top_considered = static_cast<std::uint32_t>(top);
    for (std::size_t i = 0; i < top; ++i) {
        const auto it = by_id.find(page.result_ids[i]);
        if (it == by_id.end()) continue;
        if (rated_only && it->second->rating_count == 0) continue;
        ++counts.with_details;
    }
    return counts;
}

std::optional<std::uint32_t> rank_in_results(std::span<const std::string> result_ids,
                                             std::string_view app_id) {
    for (std::size_t i = 0; i < result_ids.size(); ++i) {
        if (result_ids[i] != app_id) continue;
        if (i + 1 > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(i + 1);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> autocomplete_position(std::string_view phrase,
                                                   std::span<const std::string> suggestions) {
    const std::string wanted = normalize_key(phrase);
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        if (normalize_key(suggestions[i]) == wanted) return saturate_u32(i + 1);
    }
    return std::nullopt;
}

std::optional<double> shared_app_density(std::span<const AppSummary> market_apps,
                                         std::span<const AppSummary> reference_apps) {
    const auto weight = [](const AppSummary& app) {
        return app_weight(app, app.store == Store::google);
    };
    std::unordered_map<std::string_view, const AppSummary*> reference;
    reference.reserve(reference_apps.size());
    for (const auto& app : reference_apps) reference.try_emplace(app.id, &app);

    std::unordered_set<std::string_view> seen;
    std::vector<double> ratios;
    for (const auto& app : market_apps) {
        if (!seen.insert(app.id).second) continue;
        const auto it = reference.find(app.id);
        if (it == reference.end()) continue;
        const double g = weight(*it->second);
        if (!(g > 0)) continue;
        ratios.push_back(weight(app) / g);
    }
    if (ratios.size() < kMinSharedApps) return std::nullopt;
    std::sort(ratios.begin(), ratios.end(),
              [](double a, double b) { return std::strong_order(a, b) < 0; });
    const std::size_t mid = ratios.size() / 2;
    const double median =
        ratios.size() % 2 == 1 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2.0;
    return std::clamp(median, 0.001, 1.0);
}

}  // namespace vorlaquin::rules
