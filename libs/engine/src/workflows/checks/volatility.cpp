#include "vorlaquin/engine/checks/volatility.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::size_t kTopCount = 10;
constexpr std::size_t kLeastSearches = 3;
constexpr auto kWindow = std::chrono::days(14);

std::set<std::string> top_set(const std::vector<std::string>& ids) {
    const auto end = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), kTopCount));
    return {ids.begin(), end};
}

double jaccard_distance(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::size_t shared = 0;
    for (const auto& id : a) shared += b.count(id);
    const std::size_t all = a.size() + b.size() - shared;
    if (all == 0) return 0.0;
    return 1.0 - static_cast<double>(shared) / static_cast<double>(all);
}

}  // namespace

std::optional<std::uint8_t> volatility_of(std::span<const std::vector<std::string>> result_lists) {
    if (result_lists.size() < kLeastSearches) return std::nullopt;
    double total = 0;
    std::set<std::string> previous = top_set(result_lists.front());
    for (std::size_t i = 1; i < result_lists.size(); ++i) {
        std::set<std::string> current = top_set(result_lists[i]);
        total += jaccard_distance(previous, current);
        previous = std::move(current);
    }
    const double mean = total / static_cast<double>(result_lists.size() - 1);
    return static_cast<std::uint8_t>(std::clamp(std::round(mean * 100.0), 0.0, 100.0));
}

ApiResult<std::optional<std::uint8_t>> serp_volatility(Engine& engine, Store store,
                                                       std::string_view country,
                                                       std::string_view phrase, Day to_day) {
    const Day from_day = to_day - kWindow;
    const auto lists = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_result_ids_between(conn, store, country, phrase, from_day, to_day);
    }));
    return volatility_of(lists);
}

}  // namespace vorlaquin::engine
