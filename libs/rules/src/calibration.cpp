#include "vorlaquin/rules/calibration.hpp"

#include <algorithm>
#include <compare>
#include <numeric>

namespace vorlaquin::rules {

std::vector<double> average_ranks(const std::vector<double>& values) {
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::strong_order(values[a], values[b]) < 0;
    });
    std::vector<double> ranks(values.size());
    for (std::size_t a = 0; a < order.size();) {
        std::size_t b = a;
        while (b + 1 < order.size() && values[order[b + 1]] == values[order[a]]) ++b;
        const double rank = static_cast<double>(a + b) / 2.0 + 1.0;
        for (std::size_t k = a; k <= b; ++k) ranks[order[k]] = rank;
        a = b + 1;
    }
    return ranks;
}

}  // namespace vorlaquin::rules
