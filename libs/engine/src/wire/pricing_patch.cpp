#include "vorlaquin/engine/wire/pricing_patch.hpp"

#include <cmath>

namespace vorlaquin::engine {

using wire::field;
using wire::Presence;

namespace {

constexpr wire::FieldSpec kPricePatchFields[] = {
    field<&PricePatch::product_id>("productId", Presence::required),
    field<&PricePatch::country>("country"),
    // No default in the array form: a one- or two-element array is refused.
    field<&PricePatch::cents>("cents", Presence::optional),
};
constexpr wire::RecordSpec kPricePatch{"PricePatch", kPricePatchFields};

using Plan = PricingPlanPatch;
constexpr wire::FieldSpec kPlanFields[] = {
    field<&Plan::selected>("selected"),
    field<&Plan::method>("method"),
    field<&Plan::floor_pct>("floorPct"),
    field<&Plan::ceiling_pct>("ceilingPct"),
    field<&Plan::natural_endings>("naturalEndings"),
    field<&Plan::base>("base"),
    field<&Plan::override_price>("overridePrice"),
    field<&Plan::reset_overrides>("resetOverrides"),
    field<&Plan::start_date>("startDate"),
    field<&Plan::keep_existing_prices>("keepExistingPrices"),
    field<&Plan::iap_now>("iapNow"),
};
constexpr wire::RecordSpec kPlan{"PricingPlanPatch", kPlanFields};

}  // namespace

wire::Status read(const wire::Reader& r, PriceShare& out) {
    double percent = 0;
    wire::Status st = read(r, percent);
    if (!st) return st;
    out.fraction = percent / 100.0;
    return {};
}

wire::Value write(const PriceShare& share) {
    const double percent = share.fraction * 100.0;
    if (!std::isfinite(percent)) return wire::Value::fraction(0.0);
    const double rounded = std::round(percent * 10.0) / 10.0;  // std::round: halves away from 0
    if (!std::isfinite(rounded)) return wire::Value::null();
    return wire::Value::fraction(rounded == 0.0 ? 0.0 : rounded);
}

wire::Status read(const wire::Reader& r, PricePatch& out) {
    return wire::read_record(r, kPricePatch, out);
}
wire::Status read(const wire::Reader& r, PricingPlanPatch& out) {
    return wire::read_record(r, kPlan, out);
}
wire::Value write(const PricePatch& patch) {
    return wire::write_record(kPricePatch, patch);
}
wire::Value write(const PricingPlanPatch& patch) {
    return wire::write_record(kPlan, patch);
}

}  // namespace vorlaquin::engine
