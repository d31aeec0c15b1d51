// The country price plan: from a product's base price and the store's own conversion of it into
// each country's currency, a proposed local price per country under a pricing method, kept between
// a floor and a ceiling, honouring the owner's overrides, and snapped to a store price point or a
// natural local price. Also the summary of a method's effect and the check of the plan's bounds.
//
// Pure functions of their arguments and of the pricing reference data; safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/rules/pricing_data.hpp"

namespace vorlaquin::rules {

enum class PricingMethod { tiers, purchasing_power, income, blended, big_mac, streaming, equal };

// Why a country got no proposed price. The plan rules never set `not_on_sale`: the pricing
// workflows set it for countries where the product is not sold.
enum class PriceSkip { no_anchor, no_price_points, override_out_of_range, not_on_sale };

// Snake-case words ("purchasing_power", "override_out_of_range"); parse gives nullopt for others.
std::string_view pricing_method_name(PricingMethod method);
std::optional<PricingMethod> parse_pricing_method(std::string_view word);
std::string_view price_skip_name(PriceSkip skip);
std::optional<PriceSkip> parse_price_skip(std::string_view word);

// The plan's settings as fractions (the stored plan keeps percent).
struct PricePlanSettings {
    double floor = 0.5;    // lowest share of the base price, 0.05..1
    double ceiling = 1.0;  // highest share of the full price, 1..3
    PricingMethod method = PricingMethod::tiers;
    bool natural_endings = true;  // prefer the currency's usual endings
};

// One country of a product. Prices are in the country's currency, major units.
struct CountryPriceInput {
    std::string country;   // country code
    std::string currency;  // ISO 4217 code
    // The store's own conversion of the base price (the base price itself in the base country).
    std::optional<double> anchor;
    std::optional<double> today;      // price in force today
    std::optional<double> scheduled;  // price scheduled to start later
    bool overridden = false;
    double override_price = 0.0;
    // The store's price points here: absent when the store takes any amount, empty when it offers
    // none in this country.
    std::optional<std::vector<double>> price_points;
};

struct CountryPricePlan {
    std::optional<double> proposed;
    std::optional<double> share_pct;  // proposed / anchor x 100
    std::string country;
    double factor = 1.0;  // the clamped index ratio used (1.0 for the base country)
    bool overridden = false;
    bool changed = false;  // differs from the scheduled price, else from today's
    std::optional<PriceSkip> skip;
    PricingMethod method = PricingMethod::equal;  // the method actually used
};

// A method's effect over a product's plans: shares in percent, the number of changed prices and of
// distinct 10-point discount levels.
struct PricingMethodPreview {
    double min_pct = 0.0;
    double median_pct = 0.0;
    double max_pct = 0.0;
    std::size_t changed = 0;
    std::size_t groups = 0;
};

struct EffectiveMethod {
    PricingMethod method;
    double ratio;  // the country's index over the base country's
};

// Whether `codes` holds `code` upper-cased (ASCII); the list entries are compared as they are.
bool list_has_code(const std::vector<std::string>& codes, std::string_view code);

// The figures of a country code (upper-cased, ASCII), or nullopt.
std::optional<CountryEconomics> pricing_country(const PricingData& data, std::string_view code);

// The country code of a three-letter territory code: the first country, in key order, whose iso3
// equals the upper-cased code.
std::optional<std::string> country_for_territory(const PricingData& data, std::string_view code);

// The country's index under a method; nullopt when the country is unknown or lacks the figure
// (`equal` gives 1.0 for any known country).
std::optional<double> method_index(const PricingData& data, PricingMethod method,
                                   std::string_view country);

// The method that can actually be used for a country against the base country (falling back to
// income, then tiers, then equal) and the ratio of their indexes.
EffectiveMethod effective_method(const PricingData& data, PricingMethod method,
                                 std::string_view country, std::string_view base_country);

// One plan per input, in input order. The settings must pass `check_price_bounds`.
std::vector<CountryPricePlan> plan_country_prices(const PricingData& data,
                                                  std::string_view base_country,
                                                  const PricePlanSettings& settings,
                                                  const std::vector<CountryPriceInput>& inputs);

// Nullopt when no plan has a share.
std::optional<PricingMethodPreview> method_preview(const std::vector<CountryPricePlan>& plans);

// Nullopt when the floor and ceiling (fractions) are usable, else the message to show.
std::optional<std::string> check_price_bounds(double floor, double ceiling);

}  // namespace vorlaquin::rules
