// Small text builders of the next-action rules: numbers with fixed decimals, dates in the action
// texts' forms and English lists.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::rules::texts {

// "{:.N}" of a double, halves rounded away from zero like every rounding of the action texts.
inline std::string fixed(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::isfinite(value) ? std::round(value * scale) / scale : value;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    return buffer;
}

inline std::string_view month_abbreviation(unsigned month) {
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view{"???"};
}

// "%-d %b": 5 Mar.
inline std::string day_month(Day day) {
    const std::chrono::year_month_day ymd{day};
    return std::to_string(static_cast<unsigned>(ymd.day())) + " " +
           std::string(month_abbreviation(static_cast<unsigned>(ymd.month())));
}

// "%-d %b %Y": 5 Mar 2025.
inline std::string day_month_year(Day day) {
    const std::chrono::year_month_day ymd{day};
    return day_month(day) + " " + std::to_string(static_cast<int>(ymd.year()));
}

// "a", "a and b", "a, b and c".
inline std::string and_list(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

inline std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

inline std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The catalogue name of the market, or the country code as it is.
inline std::string market_name_or_code(Store store, std::string_view country) {
    if (const MarketInfo* market = find_market(store, country)) return market->name;
    return std::string(country);
}

// Whole days from `from` to `to` (negative when `to` is earlier).
inline long long days_between(Day from, Day to) {
    return (to - from).count();
}

}  // namespace vorlaquin::rules::texts
