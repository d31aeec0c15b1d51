// Price snapping: turns a raw proposed amount (base price times a factor) into a price the store
// can charge and that looks local. Amounts are doubles in the currency's major unit (15.99, not
// 1599).
//
// Pure functions, safe on any thread. The table of natural endings is built once on first use.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vorlaquin::rules {

// The family of price endings a currency prefers. The pricing data names them in snake case.
enum class PriceStyle {
    cents99,  // x.49 / x.99 below 10, x.99 below 100, x9.99 above
    cents90,  // the same with .50 / .90
    whole9,   // 1..9, 19, 29 .. 99, 149, 199 .. 999, 1099, 1199 ..
    whole90,  // 10, 20 .. 90, 190, 290 .. 990, 1490, 1990 ..
    round,    // at most two significant digits (whole units below 100)
};

// "cents99" ... "round"; nullopt for any other word.
std::optional<PriceStyle> parse_price_style(std::string_view word);
std::string_view price_style_name(PriceStyle style);

// Whether the amount has one of the style's usual endings. Non-positive and non-finite amounts
// never do.
bool is_natural_price(PriceStyle style, double amount);

// The natural amount nearest `target` inside a window of 8 % around it (the top held at the larger
// of `cap` and the target; a NaN cap is no cap); ties go to the lower amount. When the window holds
// no natural amount, the target rounded to the currency unit (1 when `whole_currency`, else 0.01),
// cut down to the cap and never below one unit. Nullopt only for a target that is not a positive
// finite number.
std::optional<double> snap_to_natural_price(PriceStyle style, bool whole_currency, double target,
                                            double cap);

// The store price point nearest `amount` (any order, NaN points skipped, ties to the lower point).
// Without a point list the store takes any amount: the amount rounded to the currency unit, at
// least one unit. An empty list means the store offers no price here: nullopt. Nullopt also for an
// amount that is not a positive finite number.
std::optional<double> snap_to_price_points(const std::optional<std::vector<double>>& points,
                                           bool whole_currency, double amount);

}  // namespace vorlaquin::rules
