#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/console-apple/pricing.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

Day price_write_day(const char* text) {
    return *parse_day(text);
}

std::string price_write_error(const std::string& detail) {
    return json{{"errors", {{{"status", "409"}, {"detail", detail}}}}}.dump();
}

ScheduledPrice price_write_change(const char* id, const char* start) {
    return {id, "pp", 1.0, price_write_day(start), std::nullopt};
}

struct PriceWrites : FakeAsc {
    std::vector<std::uint64_t> progress_seen;
    Result<std::vector<TerritoryWriteOutcome>, AscError> write(
        std::vector<SubscriptionTerritoryWrite> writes, std::optional<Day> start = std::nullopt) {
        return write_subscription_prices(
            *client, "sub1", start, writes,
            [&](std::uint64_t done) { progress_seen.push_back(done); }, [] { return false; });
    }
    json created_body(std::size_t n) const {
        return json::parse(server.requests_to("/v1/subscriptionPrices").at(n).body);
    }
};

TEST_F(PriceWrites, InAppPurchaseScheduleNeedsTheBaseTerritoryAndNumbersItsPrices) {
    const std::vector<IapManualPrice> prices = {
        {"DEU", "p-de", std::nullopt, std::nullopt},
        {"USA", "p-us", price_write_day("2026-01-02"), price_write_day("2026-02-01")},
        {"FRA", "p-fr", std::nullopt, std::nullopt}};
    auto refused = replace_iap_price_schedule(*client, "iap1", "GBR", prices);
    ASSERT_FALSE(refused);
    EXPECT_EQ(display_asc_error(refused.error()),
              "invalid input: the schedule has no price in its base territory GBR");
    EXPECT_EQ(server.request_count(), 0u);

    answer("POST", "/v1/inAppPurchasePriceSchedules", "{}", 201);
    ASSERT_TRUE(replace_iap_price_schedule(*client, "iap1", "USA", prices));
    const json body = json::parse(server.requests().at(0).body);
    EXPECT_EQ(body["data"]["relationships"]["manualPrices"]["data"],
              json::parse(R"([{"id":"${price1}","type":"inAppPurchasePrices"},
                              {"id":"${price2}","type":"inAppPurchasePrices"},
                              {"id":"${price3}","type":"inAppPurchasePrices"}])"));
    EXPECT_EQ(body["included"][0]["attributes"],
              json::parse(R"({"endDate":null,"startDate":null})"));
    EXPECT_EQ(body["included"][1]["attributes"],
              json::parse(R"({"endDate":"2026-02-01","startDate":"2026-01-02"})"));
    EXPECT_EQ(body["included"][1]["id"], "${price2}");
    EXPECT_EQ(body["data"]["relationships"]["baseTerritory"]["data"]["id"], "USA");
    EXPECT_TRUE(
        server.requests().at(0).body.starts_with(R"({"data":{"relationships":{"baseTerritory")"));
}

TEST_F(PriceWrites, AKeptFutureChangeMovesTheStartToTheDayAfter) {
    answer("DELETE", "/v1/subscriptionPrices/c1", "", 204);
    answer("DELETE", "/v1/subscriptionPrices/c2",
           price_write_error("A FUTURE price change cannot be DELETED"), 409);
    answer("POST", "/v1/subscriptionPrices", "{}", 201);
    auto outcomes =
        write({{"USA",
                {price_write_change("c1", "2026-05-01"), price_write_change("c2", "2026-06-01")},
                "pp-new",
                std::nullopt,
                std::nullopt,
                false}},
              price_write_day("2026-05-15"));
    ASSERT_TRUE(outcomes) << display_asc_error(outcomes.error());
    EXPECT_EQ(
        *outcomes,
        (std::vector<TerritoryWriteOutcome>{{"USA", std::nullopt, price_write_day("2026-06-02")}}));
    EXPECT_EQ(created_body(0)["data"]["attributes"],
              json::parse(R"({"preserveCurrentPrice":false,"startDate":"2026-06-02"})"));
    EXPECT_EQ(progress_seen, std::vector<std::uint64_t>{1});
}

TEST_F(PriceWrites, AnOnOrAfterRefusalIsRetriedOnceAndAppliesToLaterTerritories) {
    answer("POST", "/v1/subscriptionPrices",
           price_write_error("The start date must be on or after 2026-04-02."), 409);
    answer("POST", "/v1/subscriptionPrices", "{}", 201);
    answer("POST", "/v1/subscriptionPrices", "{}", 201);
    answer("POST", "/v1/subscriptionPrices",
           price_write_error("The start date must be on or after 2026-04-02."), 409);
    auto outcomes = write({{"USA", {}, "p1", std::nullopt, std::nullopt, true},
                           {"DEU", {}, "p2", std::nullopt, std::nullopt, false}},
                          price_write_day("2026-03-01"));
    ASSERT_TRUE(outcomes) << display_asc_error(outcomes.error());
    EXPECT_EQ((*outcomes)[0].start_date, price_write_day("2026-04-02"));
    EXPECT_EQ((*outcomes)[1].start_date, price_write_day("2026-04-02"));
    EXPECT_EQ(created_body(1)["data"]["attributes"]["startDate"], "2026-04-02");
    EXPECT_EQ(created_body(2)["data"]["attributes"]["startDate"], "2026-04-02");

    auto late = write({{"FRA", {}, "p3", std::nullopt, std::nullopt, false}},
                      price_write_day("2026-04-05"));
    ASSERT_TRUE(late);
    EXPECT_EQ(server.requests_to("/v1/subscriptionPrices").size(), 4u);
    EXPECT_EQ((*late)[0].start_date, std::nullopt);
    EXPECT_TRUE((*late)[0].error.has_value());
}

TEST_F(PriceWrites, AFailureAfterCancellationsSaysHowManyWereCancelled) {
    answer("DELETE", "/v1/subscriptionPrices/c1", "", 204);
    answer("DELETE", "/v1/subscriptionPrices/c2", "{}", 404);
    answer("POST", "/v1/subscriptionPrices", price_write_error("Price point unavailable"), 422);
    auto outcomes =
        write({{"USA",
                {price_write_change("c1", "2026-05-01"), price_write_change("c2", "2026-06-01")},
                "pp",
                std::nullopt,
                std::nullopt,
                false},
               {"DEU", {}, std::nullopt, std::nullopt, std::nullopt, false}});
    ASSERT_TRUE(outcomes) << display_asc_error(outcomes.error());
    ASSERT_EQ(outcomes->size(), 2u);
    ASSERT_TRUE((*outcomes)[0].error);
    EXPECT_TRUE((*outcomes)[0].error->ends_with(
        "Price point unavailable (2 scheduled change(s) were already cancelled)"))
        << *(*outcomes)[0].error;
    EXPECT_EQ((*outcomes)[1], (TerritoryWriteOutcome{"DEU", std::nullopt, std::nullopt}));
    EXPECT_FALSE(created_body(0)["data"]["attributes"].contains("startDate"));

    const AscError api = count_cancelled_in_error(AscError::api("boom", 500), 2);
    EXPECT_EQ(api, AscError::api("boom (2 scheduled change(s) were already cancelled)", 500));
    const AscError denied = AscError::denied("no");
    EXPECT_EQ(count_cancelled_in_error(denied, 2), denied);
    EXPECT_EQ(count_cancelled_in_error(AscError::api("boom", 500), 0), AscError::api("boom", 500));
}

TEST_F(PriceWrites, AStopEndsTheWriteAndDeniedEndsItAsAWhole) {
    auto stopped = write_subscription_prices(*client, "sub1", std::nullopt,
                                             {{"USA", {}, "p1", std::nullopt, std::nullopt, false}},
                                             nullptr, [] { return true; });
    EXPECT_EQ(stopped.error(), AscError::invalid_input("stopped"));
    answer("POST", "/v1/subscriptionPrices", "{}", 403);
    auto denied = write({{"USA", {}, "p1", std::nullopt, std::nullopt, false},
                         {"DEU", {}, "p2", std::nullopt, std::nullopt, false}});
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().kind, AscError::Kind::Denied);
    EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace vorlaquin::console_apple
