// Declarations of the pricing view, its plans, runs and patches.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kPricingMethodValues[] = {
    "tiers", "purchasing_power", "income", "blended", "big_mac", "streaming", "equal"};
constexpr std::string_view kPricingProductKindValues[] = {"subscription", "iap", "base_plan",
                                                          "purchase_option"};
constexpr Field kPricingPlanFields[] = {
    {"selected", list("string"), "Product ids to plan and publish."},
    {"method", plain("PricingMethod")},
    {"floorPct", plain("number"), "Lowest share of the base price (5–100 %)."},
    {"ceilingPct", plain("number"), "Highest share of the full price (100–300 %)."},
    {"naturalEndings", plain("boolean"), "Prefer the currency's usual endings (x.99, ¥980)."},
    {"baseCents", map_of("number"),
     "Base price per product, cents in the base country's currency."},
    optional_field("baseCountry", plain("string"),
                   "Country the base prices were set for (they reset when it changes)."),
    {"overrides", literal("{ [key in string]: { [key in string]: number } }"),
     "Product → country (lower-case ISO2) → own price in cents."},
    optional_field("startDate", plain("string"), "`YYYY-MM-DD`; none = the earliest allowed date."),
    {"keepExistingPrices", plain("boolean"),
     "App Store: existing subscribers keep their price. Off lets a price\n"
     "DECREASE reach them; increases always keep them on their price.\n"
     "Google Play never moves existing subscribers (see docs/specs/pricing.md)."},
    {"iapNow", plain("boolean"), "In-app purchases change at once instead of on the start date."},
};
constexpr std::string_view kPricingSkipValues[] = {"no_anchor", "no_price_points", "not_on_sale",
                                                   "override_out_of_range"};
constexpr Field kPricingRowFields[] = {
    {"country", plain("string"), "Lower-case ISO2."},
    {"currency", plain("string")},
    {"currentCents", nullable("number")},
    {"scheduledCents", nullable("number"), "Latest scheduled price and its start."},
    {"scheduledStart", nullable("string")},
    {"proposedCents", nullable("number")},
    {"sharePct", nullable("number"),
     "Proposed price as a share of the base price's local equivalent."},
    {"ratioPct", plain("number"), "The method's ratio after floor / ceiling."},
    {"by", plain("PricingMethod"),
     "Method that produced the ratio (after fallbacks for missing data)."},
    {"overridden", plain("boolean")},
    {"changed", plain("boolean"), "The proposal differs from the scheduled, else current, price."},
    {"skipped", nullable("PricingSkip")},
};
constexpr Field kPricingProductFields[] = {
    {"id", plain("string")},
    {"kind", plain("PricingProductKind")},
    {"name", plain("string")},
    {"productId", plain("string"), "Store product id (`pro.monthly`)."},
    {"detail", plain("string"), "Period (`ONE_MONTH`, `P1M`) or type (`CONSUMABLE`, `buy`)."},
    {"state", plain("string")},
    {"group", nullable("string")},
    {"selected", plain("boolean")},
    {"needsStartDate", plain("boolean"),
     "Changes need a future start date (approved App Store subscriptions)."},
    {"baseCurrentCents", nullable("number"), "Today's price in the base country."},
    {"baseCents", nullable("number"), "The base price the plan uses (snapped)."},
    {"baseFrom", nullable("string"),
     "The base price was suggested from this country's price (no base price yet)."},
    {"changed", plain("number"), "Countries whose proposal differs from today."},
    {"priced", plain("number"), "Countries with a price today."},
    {"error", nullable("string")},
    {"rows", list("PricingRow"), "Per country, only for selected products."},
};
constexpr Field kPricingCountryFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"currency", plain("string")},
    {"tier", nullable("number"), "Our price tier 1–5 (none: no recent income data)."},
};
constexpr Field kPricingMethodPreviewFields[] = {
    {"method", plain("PricingMethod")},
    {"minPct", plain("number")},
    {"medianPct", plain("number")},
    {"maxPct", plain("number")},
    {"changed", plain("number")},
    {"groups", plain("number"), "Discount groups the method gives (10 % steps, full price first)."},
};
constexpr Field kPricingSourceFields[] = {
    {"title", plain("string")},   {"publisher", plain("string")},    {"url", plain("string")},
    {"licence", plain("string")}, {"retrieved", nullable("string")},
};
constexpr Field kPricingFailureFields[] = {
    {"productId", plain("string")},
    {"country", plain("string")},
    {"message", plain("string")},
};
constexpr Field kPricingRunProductFields[] = {
    {"id", plain("string")},
    {"name", plain("string")},
    {"written", plain("number")},
    {"failed", plain("number")},
    {"kept", plain("number"),
     "Kept at today's price (no matching price point, or region not on sale)."},
    {"start", nullable("string"), "Start date written (none: at once)."},
};
constexpr Field kPricingRunFields[] = {
    {"at", plain("string")},
    {"summary", plain("string")},
    {"products", list("PricingRunProduct")},
    {"failures", list("PricingFailure")},
};
constexpr std::string_view kPricingStatusValues[] = {"ok", "not_connected", "not_own",
                                                     "unavailable"};
constexpr Field kPricingViewFields[] = {
    {"store", plain("Store")},
    {"status", plain("PricingStatus")},
    {"message", nullable("string")},
    {"baseCountry", plain("string"), "Lower-case ISO2 of the app's main market."},
    {"baseCurrency", nullable("string")},
    {"plan", plain("PricingPlan")},
    {"earliestStart", plain("string"), "Earliest start date the stores accept (`YYYY-MM-DD`)."},
    {"readAt", nullable("string"), "RFC 3339 of the console read."},
    {"products", list("PricingProduct")},
    {"countries", list("PricingCountry")},
    {"methods", list("PricingMethodPreview")},
    {"sources", list("PricingSource")},
    {"dataVersion", nullable("string")},
    {"lastRun", nullable("PricingRun")},
};
constexpr Field kPricePatchFields[] = {
    {"productId", plain("string")},
    optional_field("country", plain("string"), "Lower-case ISO2 (overrides only)."),
    {"cents", nullable("number"), "`None` clears."},
};
constexpr Field kPricingPlanPatchFields[] = {
    optional_field("selected", list("string")),
    optional_field("method", plain("PricingMethod")),
    optional_field("floorPct", plain("number")),
    optional_field("ceilingPct", plain("number")),
    optional_field("naturalEndings", plain("boolean")),
    optional_field("base", plain("PricePatch"),
                   "Set (cents) or clear (`null` cents) one product's base price."),
    optional_field("overridePrice", plain("PricePatch"),
                   "Set or clear one product's own price in one country."),
    optional_field("resetOverrides", plain("string"), "Clears every override of this product."),
    optional_field("startDate", plain("string"), "`YYYY-MM-DD`, or empty for the earliest date."),
    optional_field("keepExistingPrices", plain("boolean")),
    optional_field("iapNow", plain("boolean")),
};

constexpr Declaration kPricingDeclarations[] = {
    string_union("PricingMethod", kPricingMethodValues),
    string_union("PricingProductKind", kPricingProductKindValues),
    object("PricingPlan", kPricingPlanFields),
    string_union("PricingSkip", kPricingSkipValues),
    object("PricingRow", kPricingRowFields),
    object("PricingProduct", kPricingProductFields),
    object("PricingCountry", kPricingCountryFields),
    object("PricingMethodPreview", kPricingMethodPreviewFields),
    object("PricingSource", kPricingSourceFields),
    object("PricingFailure", kPricingFailureFields),
    object("PricingRunProduct", kPricingRunProductFields),
    object("PricingRun", kPricingRunFields),
    string_union("PricingStatus", kPricingStatusValues),
    object("PricingView", kPricingViewFields),
    object("PricePatch", kPricePatchFields),
    object("PricingPlanPatch", kPricingPlanPatchFields),
};

}  // namespace

std::span<const Declaration> pricing_declarations() {
    return kPricingDeclarations;
}

}  // namespace vorlaquin::engine::api
