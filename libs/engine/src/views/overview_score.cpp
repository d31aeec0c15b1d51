// The ranked market list of a project and the per-market search score of the overview views.
#include <algorithm>
#include <cmath>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/rules/market_potential.hpp"

namespace vorlaquin::engine {
namespace {

// Nearest check of `day` first, then one and two days either side, earlier first.
constexpr int kScoreDayOffsets[] = {0, -1, 1, -2, 2};

const std::pair<Day, std::optional<std::uint32_t>>* score_check_near(const rules::PairHistory& pair,
                                                                     Day day) {
    for (const int offset : kScoreDayOffsets) {
        const Day wanted = day + std::chrono::days(offset);
        const auto it = std::lower_bound(pair.history.begin(), pair.history.end(), wanted,
                                         [](const auto& entry, Day d) { return entry.first < d; });
        if (it != pair.history.end() && it->first == wanted) return &*it;
    }
    return nullptr;
}

std::optional<double> score_on(const PhraseData& data, std::span<const std::size_t> selected,
                               Day day) {
    double total = 0, caught = 0;
    for (const std::size_t i : selected) {
        const auto* check = score_check_near(data.pairs[i], day);
        if (check == nullptr) continue;
        const double weight =
            data.board_demand[i] ? static_cast<double>(*data.board_demand[i]) : 10.0;
        total += weight;
        if (check->second) caught += weight / std::log2(static_cast<double>(*check->second) + 1.0);
    }
    if (!(total > 0)) return std::nullopt;
    return round_one_decimal(100.0 * caught / total);
}

std::optional<double> score_change(const PhraseData& data, std::span<const std::size_t> selected,
                                   Day as_of, double score, int days) {
    const auto then = score_on(data, selected, as_of - std::chrono::days(days));
    if (!then) return std::nullopt;
    return round_one_decimal(score - *then);
}

}  // namespace

std::vector<const rules::MarketInfo*> ranked_markets(const storage::ProjectRow& project,
                                                     std::span<const std::string> codes) {
    std::vector<const rules::MarketInfo*> markets;
    for (const auto& code : codes) {
        if (const auto* market = rules::find_market(project.store, code)) markets.push_back(market);
    }
    if (markets.size() < 2) return markets;
    std::vector<std::pair<const rules::MarketInfo*, double>> keyed;
    for (const auto* market : markets) keyed.emplace_back(market, rules::market_potential(*market));
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const bool a_main = a.first->country == project.main_country;
        const bool b_main = b.first->country == project.main_country;
        if (a_main != b_main) return a_main;
        if (const auto order = std::strong_order(a.second, b.second); order != 0) return order > 0;
        return a.first->country < b.first->country;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) markets[i] = keyed[i].first;
    return markets;
}

std::vector<std::size_t> market_score_phrases(const rules::MarketInfo& market,
                                              const PhraseData& data) {
    std::vector<std::size_t> all, listing;
    for (std::size_t i = 0; i < data.records.size(); ++i) {
        if (data.records[i].country != market.country) continue;
        all.push_back(i);
        if (data.listing_ids.contains(data.records[i].keyword_id)) listing.push_back(i);
    }
    return listing.empty() ? all : listing;
}

std::vector<MarketScoreView> market_scores(const storage::ProjectRow& project,
                                           std::span<const rules::MarketInfo* const> markets,
                                           const PhraseData& data, Day today) {
    std::vector<MarketScoreView> rows;
    if (!project.store_app_id || project.kind == storage::ProjectKind::brainstorm) return rows;
    for (const auto* market : markets) {
        const auto selected = market_score_phrases(*market, data);
        std::optional<Day> as_of;
        for (const std::size_t i : selected) {
            const auto& history = data.pairs[i].history;
            const auto after =
                std::upper_bound(history.begin(), history.end(), today,
                                 [](Day d, const auto& entry) { return d < entry.first; });
            if (after == history.begin()) continue;
            const Day day = std::prev(after)->first;
            if (!as_of || *as_of < day) as_of = day;
        }
        if (!as_of) continue;
        const auto score = score_on(data, selected, *as_of);
        if (!score) continue;
        MarketScoreView row;
        row.country = market->country;
        row.name = market->name;
        row.as_of = *as_of;
        row.score = *score;
        row.change7 = score_change(data, selected, *as_of, *score, 7);
        row.change30 = score_change(data, selected, *as_of, *score, 30);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vorlaquin::engine
