// The pricing reference data: price tiers, per-country economic figures and the price endings each
// currency prefers, with the provenance of every figure set. It arrives as one JSON record
// (snake_case keys) in the data bundle ("pricing/pricing.json") and is shared read-only with the
// price plan rules.
//
// Loading never throws: a JSON fault refuses the whole record with the reader's message, and
// `validate_pricing_data` lists every problem of a record that parsed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/rules/price_snap.hpp"

namespace vorlaquin::rules {

// A price tier: countries of this tier pay `share` of the full price. `min_index` is the lowest
// income figure of the tier (informative; the plan rules do not read it).
struct TierDef {
    std::uint8_t tier = 0;
    double share = 0.0;
    double min_index = 0.0;
};

// One country's figures. Every figure is optional: a method whose figure is missing falls back to
// another method.
struct CountryEconomics {
    std::string iso3;  // three-letter code; App Store Connect territories are matched against it
    std::string name;
    std::optional<std::uint8_t> tier;
    std::optional<double> ppp;          // income per head at purchasing power parity
    std::optional<double> atlas;        // income per head, Atlas method (US dollars)
    std::optional<double> big_mac_usd;  // Big Mac price in US dollars
    std::optional<double> stream_usd;   // music-streaming price in US dollars
};

struct PriceStyles {
    PriceStyle default_style = PriceStyle::cents99;  // JSON key "default"
    PriceStyle default_whole = PriceStyle::round;
    std::map<std::string, PriceStyle> by_currency;  // upper-case currency code
    std::vector<std::string> whole_currencies;      // upper-case codes priced in whole units only
};

// Where a figure set comes from. Optional texts may be absent or null in the JSON.
struct DataSource {
    std::string id;
    std::string title;
    std::string publisher;
    std::string url;
    std::string licence;
    std::optional<std::string> licence_url;
    std::optional<std::string> attribution;
    std::optional<std::string> last_updated;
    std::optional<std::string> retrieved;
};

struct PricingData {
    std::string version;
    std::vector<TierDef> tiers;
    std::map<std::string, CountryEconomics> countries;  // upper-case country code, in key order
    std::string reference;                               // reference country of the blended method
    PriceStyles price_styles;
    std::vector<DataSource> sources;
};

// The bundle path of the shipped record.
inline constexpr std::string_view kPricingDataPath = "pricing/pricing.json";

// Reads the record from parsed JSON. Unknown keys are ignored; a missing required key, a wrong type or
// a number that does not fit its field refuses the record with a message naming the key's path.
Result<PricingData, std::string> pricing_data_from_json(const nlohmann::json& j);
void to_json(nlohmann::json& j, const PricingData& data);
void to_json(nlohmann::json& j, const DataSource& source);

// Parses JSON text and reads the record.
Result<PricingData, std::string> parse_pricing_data(std::string_view text);

// Every problem of a parsed record, in a fixed order; empty means usable.
std::vector<std::string> validate_pricing_data(const PricingData& data);

// The shipped record from the data bundle, parsed and validated. The error lists every problem (one
// entry when the file is missing or does not parse).
Result<PricingData, std::vector<std::string>> load_bundled_pricing_data();

}  // namespace vorlaquin::rules
