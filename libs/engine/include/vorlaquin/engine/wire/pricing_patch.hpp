// The pricing plan edit that `pricing.plan` carries, the price patch inside it and the pricing
// method words.
//
// Every field of a plan patch is optional: absent and null both leave the stored plan's value
// unchanged, so `{}` and `[]` are the patch that changes nothing. Floor and ceiling travel in
// percent and are held as fractions (35.5 on the wire is 0.355 here).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/rules/price_plan.hpp"

namespace vorlaquin::rules {
// The wire words of the pricing method, in the rules' declared order (found by argument lookup).
inline constexpr std::string_view kPricingMethodNames[] = {
    "tiers", "purchasing_power", "income", "blended", "big_mac", "streaming", "equal"};
constexpr std::span<const std::string_view> wire_names(PricingMethod) {
    return kPricingMethodNames;
}
}  // namespace vorlaquin::rules

namespace vorlaquin::engine {

using rules::PricingMethod;

// A share of a price, held as a fraction and sent in percent. Reads any JSON number divided by
// 100; writes the fraction times 100 to one decimal place, halves away from zero (0.0125 -> 1.3),
// minus zero and a not-finite product as 0, and null when only the rounded result is not finite.
struct PriceShare {
    double fraction = 0;
    friend bool operator==(const PriceShare&, const PriceShare&) = default;
};

// Sets (cents given) or clears (cents none) one product's price.
struct PricePatch {
    std::string product_id;
    std::optional<std::string> country;  // overrides only
    std::optional<std::int64_t> cents;   // minor units; none clears
    friend bool operator==(const PricePatch&, const PricePatch&) = default;
};

struct PricingPlanPatch {
    std::optional<std::vector<std::string>> selected;
    std::optional<PricingMethod> method;
    std::optional<PriceShare> floor_pct;
    std::optional<PriceShare> ceiling_pct;
    std::optional<bool> natural_endings;
    std::optional<PricePatch> base;
    std::optional<PricePatch> override_price;
    std::optional<std::string> reset_overrides;
    std::optional<std::string> start_date;  // "" means the earliest allowed date
    std::optional<bool> keep_existing_prices;
    std::optional<bool> iap_now;
    friend bool operator==(const PricingPlanPatch&, const PricingPlanPatch&) = default;
};

wire::Status read(const wire::Reader& r, PriceShare& out);
wire::Status read(const wire::Reader& r, PricePatch& out);
wire::Status read(const wire::Reader& r, PricingPlanPatch& out);
wire::Value write(const PriceShare& share);
wire::Value write(const PricePatch& patch);
wire::Value write(const PricingPlanPatch& patch);

}  // namespace vorlaquin::engine
