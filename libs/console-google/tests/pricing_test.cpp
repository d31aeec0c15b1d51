#include "vorlaquin/console-google/pricing.hpp"

#include <future>

#include <gtest/gtest.h>

#include "play_fake.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;
using namespace std::chrono_literals;
using testing::api;
using testing::PlayFake;
using testkit::fake_json;
using Json = nlohmann::json;

TEST(PlayMoney, ToJsonKeepsTwoDecimalPlaces) {
    const struct {
        double amount;
        std::string units;
        std::int64_t nanos;
    } cases[] = {
        {15.99, "15", 990000000}, {0.5, "0", 500000000}, {-0.5, "0", -500000000},
        {-1.5, "-1", -500000000}, {1000, "1000", 0},     {0.999, "1", 0},
    };
    for (const auto& c : cases) {
        Json got = money_to_json({"EUR", c.amount});
        EXPECT_EQ(got, (Json{{"currencyCode", "EUR"}, {"units", c.units}, {"nanos", c.nanos}}))
            << c.amount;
    }
}

TEST(PlayMoney, FromJsonReadsUnitsAndNanos) {
    EXPECT_EQ(money_from_json(Json{{"currencyCode", "EUR"}, {"units", "15"}, {"nanos", 990000000}}),
              (PlayMoney{"EUR", 15.99}));
    EXPECT_EQ(money_from_json(Json{{"currencyCode", "JPY"}, {"units", 15}}),
              (PlayMoney{"JPY", 15}));
    EXPECT_EQ(money_from_json(Json{{"currencyCode", "X"}, {"units", "-2"}, {"nanos", 1.5}}),
              (PlayMoney{"X", -2}));
    EXPECT_FALSE(money_from_json(Json{{"currencyCode", "EUR"}, {"units", "1.5"}}));
    EXPECT_FALSE(money_from_json(Json{{"units", "1"}}));
}

TEST(PriceRows, ReadPlansOptionsNamesAndAvailableRegions) {
    const Json subscription = Json::parse(
        R"({"productId":"pro","listings":[{"languageCode":"de-DE","title":"Profi"},{"languageCode":"en-GB","title":"Pro"}],
      "basePlans":[
        {"basePlanId":"yearly","state":"ACTIVE","autoRenewingBasePlanType":{"billingPeriodDuration":"P1Y"},
         "regionalConfigs":[{"regionCode":"US","price":{"currencyCode":"USD","units":"9","nanos":990000000}},
                            {"regionCode":"DE","newSubscriberAvailability":false,"price":{"currencyCode":"EUR","units":"9"}},
                            {"regionCode":"FR","price":{"units":"9"}}]},
        {"basePlanId":"pass","prepaidBasePlanType":{"billingPeriodDuration":"P1M"}},
        {"basePlanId":"odd"}]})");
    auto rows = subscription_price_rows({subscription, Json("not an object")});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Pro");
    EXPECT_EQ(rows[0].label, "P1Y");
    EXPECT_EQ(rows[0].state, "ACTIVE");
    EXPECT_EQ(rows[0].prices, (std::map<std::string, PlayMoney>{{"US", {"USD", 9.99}}}));
    EXPECT_EQ(rows[1].label, "prepaid P1M");
    EXPECT_TRUE(rows[1].prices.empty());
    EXPECT_EQ(rows[2].label, "");

    const Json product = Json::parse(R"({"productId":"coins","purchaseOptions":[
        {"purchaseOptionId":"buy1","regionalPricingAndAvailabilityConfigs":[
           {"regionCode":"US","availability":"NO_LONGER_AVAILABLE","price":{"currencyCode":"USD","units":"1"}},
           {"regionCode":"JP","price":{"currencyCode":"JPY","units":"100"}}]},
        {"purchaseOptionId":"rent1","rentOption":{}}]})");
    auto options = one_time_price_rows({product});
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].kind, PlayOfferKind::purchase_option);
    EXPECT_EQ(options[0].name, "coins");
    EXPECT_EQ(options[0].label, "buy");
    EXPECT_EQ(options[0].prices, (std::map<std::string, PlayMoney>{{"JP", {"JPY", 100}}}));
    EXPECT_EQ(options[1].label, "rent");
}

const std::string kSubscription = api("applications/com.a.b/subscriptions/pro");

const char* kPro = R"({"productId":"pro","basePlans":[{"basePlanId":"monthly","regionalConfigs":[
    {"regionCode":"US","newSubscriberAvailability":true,"price":{"currencyCode":"USD","units":"4","nanos":990000000}}]}]})";

TEST(WriteOfferPrices, PatchesTheWholeProductAndReportsMissingRegions) {
    PlayFake fake;
    fake.server.enqueue("GET", kSubscription, fake_json(kPro));
    fake.server.enqueue("PATCH", kSubscription, fake_json(kPro));
    auto got =
        write_offer_prices(*fake.client, "com.a.b", PlayOfferKind::base_plan, "pro", "monthly",
                           {{"US", {"USD", 5.49}}, {"ZZ", {"USD", 1}}}, "2022/02");
    ASSERT_TRUE(got) << display_play_error(got.error());
    EXPECT_EQ(*got, (PriceWriteResult{{"US"}, {"ZZ"}}));
    auto patches = fake.server.requests_to(kSubscription);
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[1].method, "PATCH");
    EXPECT_EQ(patches[1].query(), "updateMask=basePlans&regionsVersion.version=2022%2F02");
    Json sent = Json::parse(patches[1].body);
    EXPECT_EQ(sent["basePlans"][0]["regionalConfigs"][0]["price"],
              (Json{{"currencyCode", "USD"}, {"units", "5"}, {"nanos", 490000000}}));
    EXPECT_EQ(sent["basePlans"][0]["regionalConfigs"][0]["newSubscriberAvailability"], true);

    fake.server.enqueue("GET", kSubscription, fake_json(kPro));
    EXPECT_EQ(write_offer_prices(*fake.client, "com.a.b", PlayOfferKind::base_plan, "pro",
                                 "monthly", {{"ZZ", {"USD", 1}}}, "2022/02")
                  .value(),
              (PriceWriteResult{{}, {"ZZ"}}));
    EXPECT_EQ(fake.server.requests_to(kSubscription).size(), 3u);  // the read only
}

TEST(WriteOfferPrices, RefusesBadIdsAndUnknownOffers) {
    PlayFake fake;
    for (const std::string& id : {std::string(151, 'a'), std::string("a b"), std::string("a/b")}) {
        EXPECT_EQ(write_offer_prices(*fake.client, "com.a.b", PlayOfferKind::base_plan, "pro", id,
                                     {}, "v")
                      .error(),
                  PlayError::of(K::InvalidInput, "invalid base plan '" + id + "'"));
    }
    EXPECT_EQ(fake.server.request_count(), 0u);
    fake.server.enqueue("GET", kSubscription, fake_json(kPro));
    auto missing = write_offer_prices(*fake.client, "com.a.b", PlayOfferKind::base_plan, "pro",
                                      "yearly", {{"US", {"USD", 1}}}, "v");
    EXPECT_EQ(display_play_error(missing.error()),
              "Google Play resource not found: basePlanId 'yearly'");
    Json no_configs = Json::parse(R"({"basePlans":[{"basePlanId":"monthly"}]})");
    EXPECT_EQ(
        apply_region_prices(no_configs, "basePlans", "basePlanId", "monthly", "regionalConfigs", {})
            .error(),
        PlayError::of(K::Unexpected, "'monthly' has no regionalConfigs"));
}

TEST(WriteOfferPrices, OverlappingWritesOfOneProductTakeTurns) {
    PlayFake fake;
    fake.server.set_default("GET", kSubscription, fake_json(kPro));
    fake.server.set_default("PATCH", kSubscription, fake_json(kPro));
    fake.server.hold("PATCH", kSubscription);
    auto write = [&] {
        return write_offer_prices(*fake.client, "com.a.b", PlayOfferKind::base_plan, "pro",
                                  "monthly", {{"US", {"USD", 1}}}, "v");
    };
    auto first = std::async(std::launch::async, write);
    ASSERT_TRUE(fake.server.wait_for_requests(3, 5s));  // token, read, held PATCH
    auto second = std::async(std::launch::async, write);
    // The second write must not read the product while the first one's PATCH is pending.
    EXPECT_FALSE(fake.server.wait_for_requests(4, 200ms));
    fake.server.release("PATCH", kSubscription);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    std::vector<std::string> order;
    for (const auto& r : fake.server.requests_to(kSubscription)) order.push_back(r.method);
    EXPECT_EQ(order, (std::vector<std::string>{"GET", "PATCH", "GET", "PATCH"}));
}

TEST(ListPlayProducts, ReadsPagesUpToTwenty) {
    PlayFake fake;
    const std::string path = api("applications/com.a.b/subscriptions");
    fake.server.enqueue("GET", path,
                        fake_json(R"({"subscriptions":[{"productId":"a"}],"nextPageToken":"t2"})"));
    fake.server.enqueue("GET", path,
                        fake_json(R"({"subscriptions":[{"productId":"b"}],"nextPageToken":""})"));
    auto got = list_play_subscriptions(*fake.client, "com.a.b");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 2u);
    EXPECT_EQ(fake.server.requests_to(path)[1].query(), "pageSize=1000&pageToken=t2");

    PlayFake endless;
    endless.server.set_default("GET", path,
                               fake_json(R"({"subscriptions":[],"nextPageToken":"more"})"));
    auto failed = list_play_subscriptions(*endless.client, "com.a.b");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), PlayError::of(K::Unexpected, "more than 20 pages of subscriptions"));
    EXPECT_EQ(endless.server.requests_to(path).size(), 20u);
}

TEST(ConvertRegionPrices, ReadsConvertedPricesAndTheRegionsVersion) {
    PlayFake fake;
    const std::string path = api("applications/com.a.b/pricing:convertRegionPrices");
    fake.server.enqueue(
        "POST", path,
        fake_json(
            R"({"convertedRegionPrices":{"DE":{"regionCode":"DE","price":{"currencyCode":"EUR","units":"4","nanos":490000000}},"XX":{}}})"));
    auto got = convert_region_prices(*fake.client, "com.a.b", {"USD", 4.99});
    ASSERT_TRUE(got) << display_play_error(got.error());
    EXPECT_EQ(got->prices, (std::map<std::string, PlayMoney>{{"DE", {"EUR", 4.49}}}));
    EXPECT_EQ(got->regions_version, "2022/02");
    EXPECT_EQ(Json::parse(fake.server.requests_to(path).at(0).body),
              (Json{{"price", {{"currencyCode", "USD"}, {"units", "4"}, {"nanos", 990000000}}}}));
}

}  // namespace
}  // namespace vorlaquin::console_google
