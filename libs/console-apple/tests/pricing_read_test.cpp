#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/console-apple/pricing.hpp"
#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

Day pricing_day(const char* text) {
    return *parse_day(text);
}

// A price point as App Store Connect includes it; its id encodes the territory as "t".
json pricing_point(const std::string& territory, json price, bool with_relationship = true,
                   const std::string& type = "inAppPurchasePricePoints") {
    const std::string id =
        netkit::base64url_encode(json{{"s", "6447"}, {"t", territory}, {"p", "10001"}}.dump());
    json point = {{"type", type}, {"id", id}, {"attributes", {{"customerPrice", price}}}};
    if (with_relationship) {
        point["relationships"]["territory"]["data"] = {{"type", "territories"}, {"id", territory}};
    }
    return point;
}

json pricing_record(const std::string& id, const json& point, json attributes,
                    const char* relationship = "inAppPurchasePricePoint") {
    json record = {{"type", "prices"}, {"id", id}, {"attributes", std::move(attributes)}};
    record["relationships"][relationship]["data"] = {{"type", point["type"]}, {"id", point["id"]}};
    return record;
}

AscPriceEntry pricing_entry(const char* territory, const char* point, double price,
                            std::optional<const char*> start, std::optional<const char*> end = {},
                            bool preserved = false) {
    AscPriceEntry entry;
    entry.id = std::string(point) + "-record";
    entry.territory = territory;
    entry.price_point_id = point;
    entry.customer_price = price;
    if (start) entry.start_date = pricing_day(*start);
    if (end) entry.end_date = pricing_day(*end);
    entry.preserved = preserved;
    return entry;
}

TEST(PriceTables, PointWithoutTerritoryTakesItFromItsEncodedId) {
    const json plain = pricing_point("DEU", "1.99", false);
    const json padded = [&] {
        json p = plain;
        p["id"] = netkit::base64_encode(json{{"t", "FRA"}}.dump());
        return p;
    }();
    EXPECT_EQ(price_point_territory(plain), "DEU");
    EXPECT_EQ(price_point_territory(padded), "FRA");
    EXPECT_EQ(price_point_territory(json{{"id", "not base64!"}}), std::nullopt);
    EXPECT_EQ(price_point_territory(json{{"id", netkit::base64url_encode("[1]")}}), std::nullopt);

    json bad_point = plain;
    bad_point["id"] = "zz";
    const auto entries =
        parse_price_entries({pricing_record("m1", plain, {{"startDate", "2026-03-01T00:00:00Z"}}),
                             pricing_record("m2", bad_point, json::object())},
                            {plain, bad_point}, "inAppPurchasePricePoint");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].territory, "DEU");
    EXPECT_EQ(entries[0].customer_price, 1.99);
    EXPECT_EQ(entries[0].start_date, pricing_day("2026-03-01"));
}

TEST(PriceTables, ManualBeatsAutomaticAndTheLatestStartInForceWins) {
    const Day today = pricing_day("2025-07-01");
    const std::vector<AscPriceEntry> manual = {
        pricing_entry("USA", "june", 2.99, "2025-06-01"),
        pricing_entry("USA", "january", 1.99, "2025-01-01"),
        pricing_entry("USA", "later-b", 5.99, "2025-09-01"),
        pricing_entry("USA", "later-a", 4.99, "2025-08-01"),
        pricing_entry("GBR", "ended", 0.99, std::nullopt, "2025-07-01"),
        pricing_entry("FRA", "undated", 0.99, std::nullopt),
        pricing_entry("FRA", "dated", 1.49, "2024-01-01"),
    };
    const std::vector<AscPriceEntry> automatic = {
        pricing_entry("USA", "auto", 9.99, std::nullopt),
        pricing_entry("GBR", "auto-gb", 0.89, std::nullopt)};
    const AscPriceTable table = iap_price_table(manual, automatic, today);
    EXPECT_EQ(table.current.at("USA"), (CurrentPrice{"june", 2.99}));
    EXPECT_EQ(table.current.at("GBR"), (CurrentPrice{"auto-gb", 0.89}));
    EXPECT_EQ(table.current.at("FRA"), (CurrentPrice{"dated", 1.49}));
    EXPECT_EQ(table.manual, (std::set<std::string>{"FRA", "USA"}));
    ASSERT_EQ(table.scheduled.size(), 1u);
    ASSERT_EQ(table.scheduled.at("USA").size(), 2u);
    EXPECT_EQ(table.scheduled.at("USA")[0].price_point_id, "later-a");
    EXPECT_EQ(table.scheduled.at("USA")[1].price_point_id, "later-b");
}

TEST(PriceTables, SubscriptionWithOnlyLaterPricesTakesTheEarliest) {
    const Day today = pricing_day("2025-07-01");
    const AscPriceTable table = subscription_price_table(
        {pricing_entry("USA", "sep", 3.99, "2025-09-01"),
         pricing_entry("USA", "aug", 2.99, "2025-08-01"),
         pricing_entry("DEU", "kept", 1.99, "2024-01-01", std::nullopt, true),
         pricing_entry("DEU", "normal", 2.49, "2023-01-01"),
         pricing_entry("DEU", "kept-later", 9.99, "2025-09-01", std::nullopt, true),
         pricing_entry("JPN", "only-kept", 300, std::nullopt, std::nullopt, true)},
        today);
    EXPECT_EQ(table.current.at("USA"), (CurrentPrice{"aug", 2.99}));
    EXPECT_EQ(table.first_start, (std::map<std::string, Day>{{"USA", pricing_day("2025-08-01")}}));
    ASSERT_EQ(table.scheduled.at("USA").size(), 1u);
    EXPECT_EQ(table.scheduled.at("USA")[0].price_point_id, "sep");
    EXPECT_EQ(table.current.at("DEU").price_point_id, "normal");
    EXPECT_EQ(table.current.at("JPN").price_point_id, "only-kept");
    EXPECT_FALSE(table.scheduled.contains("DEU"));
}

TEST(PriceTables, PricePointIdsAreChecked) {
    EXPECT_EQ(check_price_point_id("eyJ0IjoiVVNBIn0=").value(), "eyJ0IjoiVVNBIn0=");
    EXPECT_EQ(check_price_point_id("a/b").error(),
              AscError::invalid_input("invalid price point id 'a/b'"));
    EXPECT_EQ(check_price_point_id("").error().kind, AscError::Kind::InvalidInput);
}

struct PricingReads : FakeAsc {};

TEST_F(PricingReads, InAppPurchaseTableReadsScheduleManualAutomaticAndBaseTerritory) {
    answer("GET", "/v2/inAppPurchases/iap1/iapPriceSchedule", R"({"data":{"id":"sched1"}})");
    const json usa = pricing_point("USA", 0.99);
    answer("GET", "/v1/inAppPurchasePriceSchedules/sched1/manualPrices",
           json{{"data", {pricing_record("m1", usa, json::object())}}, {"included", {usa}}}.dump());
    answer("GET", "/v1/inAppPurchasePriceSchedules/sched1/automaticPrices", R"({"data":[]})");
    answer("GET", "/v1/inAppPurchasePriceSchedules/sched1/baseTerritory", "{}", 404);
    auto table = read_iap_price_table(*client, "iap1", pricing_day("2025-01-01"));
    ASSERT_TRUE(table) << display_asc_error(table.error());
    EXPECT_EQ(table->current.at("USA"), (CurrentPrice{usa["id"], 0.99}));
    EXPECT_EQ(table->base_territory, std::nullopt);
    EXPECT_EQ(server.requests().at(1).target,
              "/v1/inAppPurchasePriceSchedules/sched1/manualPrices?include=inAppPurchasePricePoint,"
              "territory&fields[inAppPurchasePricePoints]=customerPrice,territory&limit=200");

    answer("GET", "/v2/inAppPurchases/iap2/iapPriceSchedule", "{}", 404);
    auto none = read_iap_price_table(*client, "iap2", pricing_day("2025-01-01"));
    ASSERT_TRUE(none) << display_asc_error(none.error());
    EXPECT_TRUE(none->current.empty());
}

TEST_F(PricingReads, EqualizationsKeepTheMoreExpensivePointAndProductsListSubscriptionsFirst) {
    json cheap = pricing_point("DEU", "1.99", true, "subscriptionPricePoints");
    json dear = pricing_point("DEU", 2.49, true, "subscriptionPricePoints");
    dear["id"] = dear["id"].get<std::string>() + "x";
    answer("GET", "/v1/subscriptionPricePoints/p-1/equalizations",
           json{{"data", {dear, cheap}}}.dump());
    auto prices = read_equalized_prices(*client, ProductKind::Subscription, "p-1");
    ASSERT_TRUE(prices) << display_asc_error(prices.error());
    EXPECT_EQ(prices->at("DEU").customer_price, 2.49);
    EXPECT_EQ(read_equalized_prices(*client, ProductKind::Subscription, "a/b").error(),
              AscError::invalid_input("invalid price point id 'a/b'"));

    answer("GET", "/v1/apps/app1/subscriptionGroups",
           R"({"data":[{"id":"g1","attributes":{"referenceName":"Pro"}}]})");
    answer("GET", "/v1/subscriptionGroups/g1/subscriptions",
           R"({"data":[{"id":"s1","attributes":{"name":"","subscriptionPeriod":"ONE_MONTH"}}]})");
    answer(
        "GET", "/v1/apps/app1/inAppPurchasesV2",
        R"({"data":[{"id":"i1","attributes":{"name":"Coins","inAppPurchaseType":"CONSUMABLE"}}]})");
    auto products = list_priced_products(*client, "app1");
    ASSERT_TRUE(products) << display_asc_error(products.error());
    ASSERT_EQ(products->size(), 2u);
    EXPECT_EQ((*products)[0].name, "s1");
    EXPECT_EQ((*products)[0].group, "Pro");
    EXPECT_EQ((*products)[0].product_type, "ONE_MONTH");
    EXPECT_EQ((*products)[1].kind, ProductKind::InAppPurchase);
    EXPECT_EQ((*products)[1].group, std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::console_apple
