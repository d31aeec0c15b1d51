// PricingPlan: a project's pricing plan as it rides in a `pricing_publish` job. Floor and ceiling
// are held as fractions of the base price and travel as percent ("floorPct" 12.3 is 0.123).
// What each member means belongs to the pricing workflow.
//
// Reading: every member may be absent and then keeps the default below; a member of the wrong JSON
// type fails with the reader's invalid-type text. Writing: camelCase members in declaration order;
// a percent is the fraction times 100 rounded half away from zero to one decimal place, minus zero
// written as 0 and a result that is not finite as null.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/wire/pricing_patch.hpp"

namespace vorlaquin::engine {

// A share of the base price held as a fraction, written in percent to one decimal place.
struct PlanShare {
    double fraction = 0;
    friend bool operator==(const PlanShare&, const PlanShare&) = default;
};

struct PricingPlan {
    std::vector<std::string> selected;  // product ids
    PricingMethod method = PricingMethod::tiers;
    PlanShare floor{0.5};
    PlanShare ceiling{1.0};
    bool natural_endings = true;
    std::map<std::string, std::int64_t> base_cents;
    std::optional<std::string> base_country;
    std::map<std::string, std::map<std::string, std::int64_t>> overrides;
    std::optional<std::string> start_date;  // YYYY-MM-DD
    bool keep_existing_prices = false;
    bool iap_now = false;
    friend bool operator==(const PricingPlan&, const PricingPlan&) = default;
};

wire::Status read(const wire::Reader& r, PlanShare& out);
wire::Value write(const PlanShare& share);
wire::Status read(const wire::Reader& r, PricingPlan& out);
wire::Value write(const PricingPlan& plan);

}  // namespace vorlaquin::engine
