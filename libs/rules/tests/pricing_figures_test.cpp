// The bundled pricing figures (World Bank income groups FY2026 and GNI per head 2024, the Big Mac
// index of January 2026) drive each pricing method for the markets that have them.
#include <gtest/gtest.h>

#include "vorlaquin/rules/price_plan.hpp"
#include "vorlaquin/rules/pricing_data.hpp"

namespace vorlaquin::rules {
namespace {

const PricingData& bundled() {
    static const PricingData data = [] {
        auto loaded = load_bundled_pricing_data();
        EXPECT_TRUE(loaded.has_value());
        return loaded.has_value() ? std::move(*loaded) : PricingData{};
    }();
    return data;
}

// The US figures the ratios below are taken against: GNI PPP 85,270, Atlas 82,910, a Big Mac at
// 6.12 dollars, high income.
TEST(PricingFigures, EachMethodPricesFromTheFiguresAndFallsBackOnlyWithoutThem) {
    struct Case {
        PricingMethod method;
        const char* country;
        PricingMethod used;
        double ratio;
    };
    const Case cases[] = {
        {PricingMethod::purchasing_power, "CH", PricingMethod::purchasing_power, 94430.0 / 85270},
        {PricingMethod::purchasing_power, "NG", PricingMethod::purchasing_power, 8900.0 / 85270},
        {PricingMethod::purchasing_power, "TW", PricingMethod::tiers, 1.0},  // no GNI for Taiwan
        {PricingMethod::income, "CH", PricingMethod::income, 99920.0 / 82910},
        {PricingMethod::income, "NG", PricingMethod::income, 1710.0 / 82910},
        {PricingMethod::income, "VG", PricingMethod::tiers, 1.0},  // income group only
        {PricingMethod::big_mac, "CH", PricingMethod::big_mac, 9.0841 / 6.12},
        {PricingMethod::big_mac, "TW", PricingMethod::big_mac, 2.4709 / 6.12},
        {PricingMethod::big_mac, "NG", PricingMethod::income, 1710.0 / 82910},
        {PricingMethod::big_mac, "VG", PricingMethod::tiers, 1.0},
    };
    for (const auto& c : cases) {
        const auto used = effective_method(bundled(), c.method, c.country, "US");
        EXPECT_EQ(used.method, c.used) << pricing_method_name(c.method) << " " << c.country;
        EXPECT_NEAR(used.ratio, c.ratio, 1e-9) << pricing_method_name(c.method) << " " << c.country;
    }

    // A plan under the Big Mac index: Switzerland from its index, Nigeria from its income.
    CountryPriceInput ch{.country = "CH", .currency = "CHF", .anchor = 10.0};
    CountryPriceInput ng{.country = "NG", .currency = "NGN", .anchor = 10.0};
    const PricePlanSettings settings{
        .floor = 0.05, .ceiling = 3.0, .method = PricingMethod::big_mac, .natural_endings = false};
    const auto plans = plan_country_prices(bundled(), "US", settings, {ch, ng});
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].method, PricingMethod::big_mac);
    EXPECT_DOUBLE_EQ(*plans[0].proposed, 14.84);
    EXPECT_EQ(plans[1].method, PricingMethod::income);
    EXPECT_DOUBLE_EQ(*plans[1].proposed, 0.5);  // 2 % of the US price, held at the 5 % floor
}

TEST(PricingFigures, EveryCountryWithAFigureIsPricedFromIt) {
    const auto& data = bundled();
    ASSERT_TRUE(data.countries.contains("US"));
    for (const auto& [code, c] : data.countries) {
        const auto ppp = effective_method(data, PricingMethod::purchasing_power, code, "US");
        EXPECT_EQ(ppp.method == PricingMethod::purchasing_power, c.ppp.has_value()) << code;
        const auto income = effective_method(data, PricingMethod::income, code, "US");
        EXPECT_EQ(income.method == PricingMethod::income, c.atlas.has_value()) << code;
        const auto big_mac = effective_method(data, PricingMethod::big_mac, code, "US");
        EXPECT_EQ(big_mac.method == PricingMethod::big_mac, c.big_mac_usd.has_value()) << code;
        // Tiers only where the method's own figure (and for the Big Mac index, income) is missing.
        if (big_mac.method == PricingMethod::tiers) {
            EXPECT_FALSE(c.big_mac_usd || c.atlas) << code;
        }
        if (ppp.method == PricingMethod::tiers) {
            EXPECT_FALSE(c.ppp) << code;
        }
    }
}

}  // namespace
}  // namespace vorlaquin::rules
