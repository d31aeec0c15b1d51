#include "vorlaquin/engine/pricing_plan.hpp"

#include <cmath>

namespace vorlaquin::engine {

using wire::field;

namespace {
constexpr wire::FieldSpec kPlanFields[] = {
    field<&PricingPlan::selected>("selected"),
    field<&PricingPlan::method>("method"),
    field<&PricingPlan::floor>("floorPct"),
    field<&PricingPlan::ceiling>("ceilingPct"),
    field<&PricingPlan::natural_endings>("naturalEndings"),
    field<&PricingPlan::base_cents>("baseCents"),
    field<&PricingPlan::base_country>("baseCountry"),
    field<&PricingPlan::overrides>("overrides"),
    field<&PricingPlan::start_date>("startDate"),
    field<&PricingPlan::keep_existing_prices>("keepExistingPrices"),
    field<&PricingPlan::iap_now>("iapNow"),
};
constexpr wire::RecordSpec kPlan{"PricingPlan", kPlanFields};
}  // namespace

wire::Status read(const wire::Reader& r, PlanShare& out) {
    PriceShare share;
    wire::Status st = read(r, share);
    if (!st) return st;
    out.fraction = share.fraction;
    return {};
}

wire::Value write(const PlanShare& share) {
    const double pct = std::round(share.fraction * 100.0 * 10.0) / 10.0;
    if (!std::isfinite(pct)) return wire::Value::null();
    return wire::Value::fraction(pct == 0.0 ? 0.0 : pct);
}

wire::Status read(const wire::Reader& r, PricingPlan& out) {
    return wire::read_record(r, kPlan, out);
}

wire::Value write(const PricingPlan& plan) {
    return wire::write_record(kPlan, plan);
}

}  // namespace vorlaquin::engine
