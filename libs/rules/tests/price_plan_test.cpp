#include "vorlaquin/rules/price_plan.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "pricing_fixture.hpp"

namespace vorlaquin::rules {
namespace {

using testing::pricing_fixture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CountryPriceInput country(std::string code, std::string currency, std::optional<double> anchor) {
    CountryPriceInput in;
    in.country = std::move(code);
    in.currency = std::move(currency);
    in.anchor = anchor;
    return in;
}

PricePlanSettings settings(PricingMethod method, double floor = 0.5, double ceiling = 1.0,
                           bool natural = true) {
    return {floor, ceiling, method, natural};
}

CountryPricePlan plan_one(const CountryPriceInput& in, const PricePlanSettings& s,
                          std::string_view base = "US") {
    auto plans = plan_country_prices(pricing_fixture(), base, s, {in});
    EXPECT_EQ(plans.size(), 1u);
    return plans.empty() ? CountryPricePlan{} : plans.front();
}

TEST(PricingLookups, MatchCodesIgnoringCase) {
    const PricingData d = pricing_fixture();
    ASSERT_TRUE(pricing_country(d, "de"));
    EXPECT_EQ(pricing_country(d, "de")->iso3, "DEU");
    EXPECT_EQ(pricing_country(d, "XX"), std::nullopt);
    EXPECT_EQ(country_for_territory(d, "deu"), "DE");
    EXPECT_EQ(country_for_territory(d, "DE"), std::nullopt);
    EXPECT_TRUE(list_has_code({"JPY", "KRW"}, "krw"));
    EXPECT_FALSE(list_has_code({"jpy"}, "jpy"));  // entries are compared as stored
    EXPECT_FALSE(list_has_code({}, "JPY"));
}

TEST(PricingLookups, CountryForTerritoryTakesTheFirstCountryInKeyOrder) {
    PricingData d = pricing_fixture();
    d.countries["AA"] = {"DEU", "Duplicate", std::nullopt, {}, {}, {}, {}};
    EXPECT_EQ(country_for_territory(d, "DEU"), "AA");
}

struct IndexCase {
    PricingMethod method;
    const char* country;
    std::optional<double> index;
};

TEST(MethodIndex, ReadsTheFigureOfEachMethod) {
    const PricingData d = pricing_fixture();
    const IndexCase cases[] = {
        {PricingMethod::tiers, "BR", 0.5},
        {PricingMethod::tiers, "AQ", std::nullopt},  // no tier
        {PricingMethod::purchasing_power, "de", 60},
        {PricingMethod::income, "DE", 50},
        {PricingMethod::income, "CL", std::nullopt},
        {PricingMethod::big_mac, "DE", 4.0},
        {PricingMethod::streaming, "DE", std::nullopt},
        {PricingMethod::streaming, "US", 10.0},
        {PricingMethod::blended, "US", 1.0},
        {PricingMethod::blended, "DE", std::sqrt(50.0 * 60.0) / 80.0},
        {PricingMethod::blended, "CL", 36.0 / 80.0},  // only ppp
        {PricingMethod::blended, "IN", std::nullopt},
        {PricingMethod::equal, "AQ", 1.0},
        {PricingMethod::equal, "XX", std::nullopt},  // unknown country: none, even for equal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(method_index(d, c.method, c.country), c.index)
            << pricing_method_name(c.method) << " " << c.country;
    }
}

TEST(MethodIndex, BlendedNeedsAReferenceWithFigures) {
    PricingData d = pricing_fixture();
    d.reference = "IN";
    EXPECT_EQ(method_index(d, PricingMethod::blended, "DE"), std::nullopt);
    d.reference = "XX";
    EXPECT_EQ(method_index(d, PricingMethod::blended, "DE"), std::nullopt);
}

struct EffectiveCase {
    PricingMethod method;
    const char* country;
    const char* base;
    PricingMethod used;
    double ratio;
};

TEST(EffectiveMethod, FallsBackToIncomeThenTiersThenEqual) {
    const PricingData d = pricing_fixture();
    using M = PricingMethod;
    const EffectiveCase cases[] = {
        {M::big_mac, "DE", "US", M::big_mac, 0.8},
        {M::big_mac, "BR", "US", M::income, 10.0 / 80.0},  // no Big Mac figure
        {M::big_mac, "IN", "US", M::tiers, 0.25},          // no income figure either
        {M::big_mac, "AQ", "US", M::equal, 1.0},           // nothing qualifies
        {M::streaming, "DE", "US", M::income, 50.0 / 80.0},
        {M::purchasing_power, "IN", "US", M::tiers, 0.25},  // no income step for other methods
        {M::income, "CL", "US", M::tiers, 0.5},
        {M::tiers, "DE", "AQ", M::equal, 1.0},  // the base country lacks the figure
        {M::tiers, "XX", "US", M::equal, 1.0},  // unknown country
        {M::tiers, "us", "US", M::tiers, 1.0},  // the base country itself
        {M::equal, "BR", "US", M::equal, 1.0},
    };
    for (const auto& c : cases) {
        const EffectiveMethod e = effective_method(d, c.method, c.country, c.base);
        EXPECT_EQ(e.method, c.used) << pricing_method_name(c.method) << " " << c.country;
        EXPECT_DOUBLE_EQ(e.ratio, c.ratio) << pricing_method_name(c.method) << " " << c.country;
    }
}

TEST(EffectiveMethod, SkipsFiguresThatAreNotPositive) {
    PricingData d = pricing_fixture();
    d.countries["DE"].big_mac_usd = 0.0;
    EXPECT_EQ(effective_method(d, PricingMethod::big_mac, "DE", "US").method,
              PricingMethod::income);
    d.countries["US"].atlas = kNaN;
    EXPECT_EQ(effective_method(d, PricingMethod::big_mac, "DE", "US").method, PricingMethod::tiers);
}

TEST(PlanCountryPrices, BaseCountryKeepsItsPrice) {
    auto in = country("US", "USD", 9.99);
    in.price_points = std::vector<double>{9.99, 10.99};
    in.overridden = true;  // an override never applies to the base country
    in.override_price = 20;
    const auto p = plan_one(in, settings(PricingMethod::big_mac));
    EXPECT_EQ(p.proposed, 9.99);
    EXPECT_EQ(p.factor, 1.0);
    EXPECT_EQ(p.share_pct, 100.0);
    EXPECT_FALSE(p.overridden);
    EXPECT_EQ(p.skip, std::nullopt);
    EXPECT_EQ(p.method, PricingMethod::big_mac);
    EXPECT_EQ(p.country, "US");
}

TEST(PlanCountryPrices, ClampsTheFactorBetweenFloorAndCap) {
    // Ratio 0.25 under the floor of 0.5.
    EXPECT_EQ(plan_one(country("IN", "INR", 100), settings(PricingMethod::tiers, 0.5)).factor, 0.5);
    // Ratio 1.8 with ceiling 1.5 and a base country of tier share 0.5: cap 3.
    auto p = plan_one(country("CL", "CLP", 1000),
                      settings(PricingMethod::purchasing_power, 0.5, 1.5), "BR");
    EXPECT_DOUBLE_EQ(p.factor, 1.8);
    EXPECT_EQ(p.method, PricingMethod::purchasing_power);
    // Ratio 3 with ceiling 1 against the same base: cap 2.
    EXPECT_EQ(
        plan_one(country("DE", "EUR", 10), settings(PricingMethod::purchasing_power), "br").factor,
        2.0);
    // An unknown country is priced equal, still clamped.
    p = plan_one(country("XX", "USD", 10), settings(PricingMethod::tiers, 1.0, 1.0));
    EXPECT_EQ(p.method, PricingMethod::equal);
    EXPECT_EQ(p.factor, 1.0);
}

TEST(PlanCountryPrices, FloorBoundsOnlyTheFactor) {
    // The snapped price may fall below floor x anchor: 0.5 x 10 = 5.00 snaps to 4.99.
    const auto p = plan_one(country("IN", "USD", 10), settings(PricingMethod::tiers, 0.5));
    EXPECT_EQ(p.proposed, 4.99);
}

TEST(PlanCountryPrices, EmptyPricePointsMeanNoPriceWhateverTheOverride) {
    auto in = country("DE", "EUR", 10);
    in.price_points = std::vector<double>{};
    in.overridden = true;
    in.override_price = 9;
    const auto p = plan_one(in, settings(PricingMethod::tiers));
    EXPECT_EQ(p.proposed, std::nullopt);
    EXPECT_EQ(p.skip, PriceSkip::no_price_points);
    EXPECT_FALSE(p.overridden);
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.share_pct, std::nullopt);
}

struct OverrideCase {
    const char* name;
    std::optional<double> anchor;
    double price;
    std::optional<std::vector<double>> points;
    std::optional<double> proposed;
    std::optional<PriceSkip> skip;
};

TEST(PlanCountryPrices, OverridesAreCheckedAgainstTheAnchor) {
    // Floor 0.5 and ceiling 3 against a tier-1 base: cap 3; the override must lie within
    // [0.5 x 0.5 x anchor, 2 x 3 x anchor].
    const OverrideCase cases[] = {
        {"far above the cap", 10, 100, std::nullopt, std::nullopt,
         PriceSkip::override_out_of_range},
        {"at the top", 10, 60, std::nullopt, 60, std::nullopt},
        {"far below the floor", 10, 2.4, std::nullopt, std::nullopt,
         PriceSkip::override_out_of_range},
        {"at the bottom", 10, 2.5, std::nullopt, 2.5, std::nullopt},
        {"snapped to a point", 10, 7.2, std::vector<double>{6.99, 7.99}, 6.99, std::nullopt},
        {"unchecked without an anchor", std::nullopt, 100, std::nullopt, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        auto in = country("DE", "EUR", c.anchor);
        in.overridden = true;
        in.override_price = c.price;
        in.price_points = c.points;
        const auto p = plan_one(in, settings(PricingMethod::tiers, 0.5, 3.0));
        EXPECT_EQ(p.proposed, c.proposed) << c.name;
        EXPECT_EQ(p.skip, c.skip) << c.name;
        EXPECT_TRUE(p.overridden) << c.name;
    }
}

TEST(PlanCountryPrices, NoAnchorAndNoOverrideGivesNoPrice) {
    const auto p = plan_one(country("DE", "EUR", std::nullopt), settings(PricingMethod::tiers));
    EXPECT_EQ(p.proposed, std::nullopt);
    EXPECT_EQ(p.skip, PriceSkip::no_anchor);
    const auto base = plan_one(country("US", "USD", std::nullopt), settings(PricingMethod::tiers));
    EXPECT_EQ(base.skip, PriceSkip::no_anchor);
}

struct PointsCase {
    const char* name;
    std::vector<double> points;
    bool natural;
    std::optional<double> proposed;
};

TEST(PlanCountryPrices, ChoosesAmongStorePricePoints) {
    // Germany under big_mac against the US: factor 0.8, anchor 10, target 8.00, limit 10.05.
    const PointsCase cases[] = {
        {"natural point near the target beats a plain nearer one", {8.00, 8.49, 7.79}, true, 8.49},
        {"without natural endings the nearest", {8.00, 8.49, 7.79}, false, 8.00},
        {"nearest is natural already", {7.99, 8.05}, true, 7.99},
        {"no natural point within 8 %: the nearest", {8.00, 8.99}, true, 8.00},
        {"points above the limit are passed over", {10.99, 7.00}, true, 7.00},
        {"every point above the limit: the lowest", {12.99, 11.99}, true, 11.99},
        {"every point above the limit, plain: the lowest", {12.99, 11.99}, false, 11.99},
        {"ties go to the lower point", {7.50, 8.50}, false, 7.50},
    };
    for (const auto& c : cases) {
        auto in = country("DE", "EUR", 10);
        in.price_points = c.points;
        const auto p = plan_one(in, settings(PricingMethod::big_mac, 0.5, 1.0, c.natural));
        EXPECT_EQ(p.proposed, c.proposed) << c.name;
    }
}

struct FreeCase {
    const char* name;
    const char* country;
    const char* currency;
    double anchor;
    bool natural;
    std::optional<double> proposed;
};

TEST(PlanCountryPrices, SnapsFreeAmountsToTheCurrencysEndings) {
    // Without price points the store takes any amount.
    const FreeCase cases[] = {
        {"cents currency", "DE", "EUR", 10, true, 7.99},
        {"plain rounding", "DE", "EUR", 10.01, false, 8.01},
        {"style by currency, any case", "BR", "brl", 20, true, 9.90},  // tiers 0.5: 10.00
        {"whole currency", "DE", "JPY", 1500, true, 1200},
        {"whole currency, plain", "DE", "jpy", 1499, false, 1199},
    };
    for (const auto& c : cases) {
        const auto p = plan_one(
            country(c.country, c.currency, c.anchor),
            settings(c.country == std::string("BR") ? PricingMethod::tiers : PricingMethod::big_mac,
                     0.5, 1.0, c.natural));
        EXPECT_EQ(p.proposed, c.proposed) << c.name;
    }
}

struct ChangedCase {
    std::optional<double> today;
    std::optional<double> scheduled;
    double proposed;
    bool changed;
};

TEST(PlanCountryPrices, ChangedComparesWithTheScheduledElseTodaysPrice) {
    const ChangedCase cases[] = {
        {4.99, 5.49, 5.49, false},         {4.99, 5.49, 4.99, true},
        {4.99, std::nullopt, 4.99, false}, {4.99, std::nullopt, 4.994, false},
        {4.99, std::nullopt, 4.996, true}, {std::nullopt, std::nullopt, 4.99, true},
        {std::nullopt, 5.49, 5.49, false},
    };
    for (const auto& c : cases) {
        auto in = country("US", "USD", c.proposed);  // the base country keeps its anchor
        in.price_points = std::vector<double>{c.proposed};
        in.today = c.today;
        in.scheduled = c.scheduled;
        EXPECT_EQ(plan_one(in, settings(PricingMethod::tiers)).changed, c.changed)
            << c.proposed << " today " << c.today.value_or(-1) << " scheduled "
            << c.scheduled.value_or(-1);
    }
}

TEST(PlanCountryPrices, KeepsInputOrderAndSharesAgainstTheAnchor) {
    std::vector<CountryPriceInput> inputs = {country("DE", "EUR", 10), country("us", "USD", 10),
                                             country("IN", "INR", -5)};
    const auto plans =
        plan_country_prices(pricing_fixture(), "US", settings(PricingMethod::tiers), inputs);
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].country, "DE");
    EXPECT_EQ(plans[0].proposed, 9.99);
    EXPECT_DOUBLE_EQ(*plans[0].share_pct, 99.9);
    EXPECT_EQ(plans[1].country, "us");
    EXPECT_EQ(plans[1].share_pct, 100.0);
    // A negative anchor gives no price and no share.
    EXPECT_EQ(plans[2].proposed, std::nullopt);
    EXPECT_EQ(plans[2].share_pct, std::nullopt);
    EXPECT_TRUE(
        plan_country_prices(pricing_fixture(), "US", settings(PricingMethod::tiers), {}).empty());
}

CountryPricePlan with_share(std::optional<double> share, bool changed) {
    CountryPricePlan p;
    p.share_pct = share;
    p.changed = changed;
    return p;
}

TEST(MethodPreview, SummarisesSharesChangesAndDiscountGroups) {
    const auto preview =
        method_preview({with_share(80, true), with_share(40, false), with_share(std::nullopt, true),
                        with_share(100, false), with_share(60, true)});
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->min_pct, 40);
    EXPECT_EQ(preview->median_pct, 80);  // the upper middle of four
    EXPECT_EQ(preview->max_pct, 100);
    EXPECT_EQ(preview->changed, 3u);  // counted over every plan, shared or not
    EXPECT_EQ(preview->groups, 4u);

    // 96 and 104 round to the same 10-point level as 100; 85 rounds to 20 (half away from zero).
    const auto near = method_preview({with_share(96, false), with_share(104, false),
                                      with_share(100, false), with_share(85, false)});
    ASSERT_TRUE(near);
    EXPECT_EQ(near->groups, 2u);
    EXPECT_EQ(near->median_pct, 100);

    EXPECT_EQ(method_preview({with_share(std::nullopt, true)}), std::nullopt);
    EXPECT_EQ(method_preview({}), std::nullopt);
}

struct BoundsCase {
    double floor;
    double ceiling;
    std::optional<std::string> message;
};

TEST(CheckPriceBounds, ReportsTheFirstBrokenBound) {
    const BoundsCase cases[] = {
        {0.04, 2, "floor must be between 0.05 and 1"},
        {1.01, 2, "floor must be between 0.05 and 1"},
        {kNaN, 2, "floor must be between 0.05 and 1"},
        {0.9, 0.95, "ceiling must be between 1 and 3"},
        {0.5, 3.5, "ceiling must be between 1 and 3"},
        {0.5, std::numeric_limits<double>::infinity(), "ceiling must be between 1 and 3"},
        {1, 1, std::nullopt},
        {0.05, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_price_bounds(c.floor, c.ceiling), c.message) << c.floor << " " << c.ceiling;
    }
}

TEST(PricingNames, RoundTrip) {
    for (auto m : {PricingMethod::tiers, PricingMethod::purchasing_power, PricingMethod::income,
                   PricingMethod::blended, PricingMethod::big_mac, PricingMethod::streaming,
                   PricingMethod::equal}) {
        EXPECT_EQ(parse_pricing_method(pricing_method_name(m)), m);
    }
    for (auto s : {PriceSkip::no_anchor, PriceSkip::no_price_points,
                   PriceSkip::override_out_of_range, PriceSkip::not_on_sale}) {
        EXPECT_EQ(parse_price_skip(price_skip_name(s)), s);
    }
    EXPECT_EQ(pricing_method_name(PricingMethod::purchasing_power), "purchasing_power");
    EXPECT_EQ(price_skip_name(PriceSkip::override_out_of_range), "override_out_of_range");
    EXPECT_EQ(parse_pricing_method("Tiers"), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::rules
