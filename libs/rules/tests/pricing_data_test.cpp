#include "vorlaquin/rules/pricing_data.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pricing_fixture.hpp"

namespace vorlaquin::rules {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kPricingFixture;
using testing::pricing_fixture;

TEST(PricingData, ReadsEveryFieldOfTheRecord) {
    const PricingData d = pricing_fixture();
    EXPECT_EQ(d.version, "test-1");
    ASSERT_EQ(d.tiers.size(), 3u);
    EXPECT_EQ(d.tiers[1].tier, 2);
    EXPECT_EQ(d.tiers[1].share, 0.5);
    EXPECT_EQ(d.tiers[1].min_index, 3000);

    const CountryEconomics& de = d.countries.at("DE");
    EXPECT_EQ(de.iso3, "DEU");
    EXPECT_EQ(de.name, "Germany");
    EXPECT_EQ(de.tier, 1);
    EXPECT_EQ(de.ppp, 60);
    EXPECT_EQ(de.atlas, 50);
    EXPECT_EQ(de.big_mac_usd, 4.0);
    EXPECT_EQ(de.stream_usd, std::nullopt);              // null
    EXPECT_EQ(d.countries.at("AQ").tier, std::nullopt);  // absent
    EXPECT_EQ(d.countries.at("CL").atlas, std::nullopt);

    EXPECT_EQ(d.reference, "US");
    EXPECT_EQ(d.price_styles.default_style, PriceStyle::cents99);
    EXPECT_EQ(d.price_styles.default_whole, PriceStyle::round);
    EXPECT_EQ(d.price_styles.by_currency.at("BRL"), PriceStyle::cents90);
    EXPECT_THAT(d.price_styles.whole_currencies, ElementsAre("JPY", "KRW"));

    ASSERT_EQ(d.sources.size(), 1u);
    EXPECT_EQ(d.sources[0].licence, "none");
    EXPECT_EQ(d.sources[0].licence_url, std::nullopt);  // null
    EXPECT_EQ(d.sources[0].attribution, std::nullopt);  // absent
    EXPECT_EQ(d.sources[0].retrieved, "2024-05-01");
}

struct ReadFault {
    const char* pointer;   // member to change, as a JSON pointer
    nlohmann::json value;  // null with `remove` set removes the member
    bool remove;
    const char* message;
};

TEST(PricingData, RefusesTheWholeRecordOnAReadFaultNamingTheKey) {
    const ReadFault faults[] = {
        {"/reference", nullptr, true, "pricing data: reference: missing"},
        {"/tiers/0/min_index", nullptr, true, "pricing data: tiers[0].min_index: missing"},
        {"/tiers/0/tier", 256, false,
         "pricing data: tiers[0].tier: expected a whole number from 0 to 255"},
        {"/tiers/0/tier", -1, false,
         "pricing data: tiers[0].tier: expected a whole number from 0 to 255"},
        {"/tiers/0/tier", 1.5, false,
         "pricing data: tiers[0].tier: expected a whole number from 0 to 255"},
        {"/countries/DE/ppp", "high", false, "pricing data: countries.DE.ppp: expected a number"},
        {"/countries/DE/iso3", nullptr, false,
         "pricing data: countries.DE.iso3: expected a string"},
        {"/countries", nlohmann::json::array(), false,
         "pricing data: countries: expected an object"},
        {"/price_styles/by_currency/BRL", "cents95", false,
         "pricing data: price_styles.by_currency.BRL: unknown price style \"cents95\""},
        {"/price_styles/whole_currencies/1", 7, false,
         "pricing data: price_styles.whole_currencies[1]: expected a string"},
        {"/sources/0/url", nullptr, true, "pricing data: sources[0].url: missing"},
    };
    const nlohmann::json good = nlohmann::json::parse(kPricingFixture);
    for (const auto& f : faults) {
        nlohmann::json j = good;
        const nlohmann::json::json_pointer ptr(f.pointer);
        if (f.remove) {
            j[ptr.parent_pointer()].erase(ptr.back());
        } else {
            j[ptr] = f.value;
        }
        auto d = pricing_data_from_json(j);
        ASSERT_FALSE(d) << f.pointer;
        EXPECT_EQ(d.error(), f.message);
    }
}

TEST(PricingData, IgnoresUnknownKeysAndReportsBadJsonText) {
    nlohmann::json j = nlohmann::json::parse(kPricingFixture);
    j["extra"] = {1, 2};
    j["countries"]["US"]["currency"] = "USD";
    EXPECT_TRUE(pricing_data_from_json(j));

    auto bad = parse_pricing_data("{\"version\": ");
    ASSERT_FALSE(bad);
    EXPECT_THAT(bad.error(), HasSubstr("pricing data: "));
    EXPECT_THAT(bad.error(), HasSubstr("parse error"));
    auto not_object = parse_pricing_data("[]");
    ASSERT_FALSE(not_object);
    EXPECT_EQ(not_object.error(), "pricing data: expected an object");
}

TEST(ValidatePricingData, RefusesARecordWithoutTiersOrSources) {
    PricingData d = pricing_fixture();
    d.tiers.clear();
    d.countries.clear();
    d.sources.clear();
    EXPECT_THAT(
        validate_pricing_data(d),
        ElementsAre("tiers is empty", "reference US is not a listed country", "sources is empty"));
}

TEST(PricingData, TheShippedRecordLoadsWithoutProblems) {
    auto d = load_bundled_pricing_data();
    ASSERT_TRUE(d) << ::testing::PrintToString(d.error());
    EXPECT_TRUE(d->countries.contains(d->reference));
    // Every listed country carries a figure, and every income group has countries.
    std::set<std::uint8_t> used;
    for (const auto& [code, c] : d->countries) {
        EXPECT_TRUE(c.tier || c.ppp || c.atlas || c.big_mac_usd) << code;
        if (c.tier) used.insert(*c.tier);
    }
    EXPECT_EQ(used.size(), d->tiers.size());
    // Every figure set names where and when it was taken; the code lists are not figure sets.
    ASSERT_FALSE(d->sources.empty());
    for (const DataSource& s : d->sources) {
        if (s.id.starts_with("iso-")) continue;
        EXPECT_TRUE(s.retrieved.has_value()) << s.id;
        EXPECT_TRUE(s.last_updated.has_value()) << s.id;
        EXPECT_TRUE(s.attribution.has_value()) << s.id;
    }
}

TEST(PricingData, WritesJsonThatReadsBackTheSame) {
    const PricingData d = pricing_fixture();
    nlohmann::json j = d;
    auto again = pricing_data_from_json(j);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(nlohmann::json(*again), j);
    EXPECT_EQ(j["price_styles"]["default"], "cents99");
    EXPECT_TRUE(j["sources"][0]["licence_url"].is_null());
    EXPECT_FALSE(j["countries"]["AQ"].contains("tier"));
}

TEST(ValidatePricingData, AcceptsAUsableRecord) {
    EXPECT_THAT(validate_pricing_data(pricing_fixture()), IsEmpty());
}

TEST(ValidatePricingData, ListsEveryProblemInOrder) {
    PricingData d = pricing_fixture();
    d.version.clear();
    d.tiers[1].share = 0;
    d.tiers[2].min_index = -1;
    d.tiers.push_back({1, 0.9, 0});
    d.countries["de"] = {"DE", "", 9, -3.0, std::nullopt, std::nullopt, std::nullopt};
    d.countries["CL"].iso3 = "DEU";
    d.reference = "XX";
    d.price_styles.by_currency["eur"] = PriceStyle::cents99;
    d.price_styles.whole_currencies.push_back("YEN1");
    d.sources[0].url.clear();

    EXPECT_THAT(validate_pricing_data(d),
                ElementsAre("version is empty", "tier 2 share must be positive",
                            "tier 3 min_index must be zero or more", "tier 1 is listed twice",
                            "DE.iso3 DEU is also used by CL",
                            "country code de must be two upper-case letters",
                            "de.iso3 must be three upper-case letters", "de.name is empty",
                            "de.tier 9 has no tier definition", "de.ppp must be positive",
                            "reference XX is not a listed country",
                            "currency code eur must be three upper-case letters",
                            "currency code YEN1 must be three upper-case letters",
                            "sources[0].url is empty"));
}

}  // namespace
}  // namespace vorlaquin::rules
