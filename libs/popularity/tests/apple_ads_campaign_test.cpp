#include "apple_ads_fixture.hpp"
#include "vorlaquin/popularity/apple_ads_campaign.hpp"

namespace vorlaquin::popularity {
namespace {

using nlohmann::json;
using testkit::fake_json;

const std::string kCampaigns = "/v1/campaigns";
const std::string kAdGroups = "/v1/adgroups";
const std::string kKeywords = "/v1/keywords/bulk-create";
const std::string kCampaign77 = "/v1/campaigns/77";

struct AppleAdsCampaignTest : AppleAdsTest {
    std::shared_ptr<AppleAdsClient> client;
    const UtcTime now = *parse_rfc3339("2025-03-09T23:59:30.750Z");

    void SetUp() override {
        serve_token();
        AppleAdsConfig c = config();
        c.account_id = 42;
        client = make_client(c);
        server.set_default("POST", kCampaigns, fake_json(R"({"data":{"id":77}})"));
        server.set_default("POST", kAdGroups, fake_json(R"({"data":{"id":"88"}})"));
        server.set_default("GET", kCampaign77, fake_json(R"({"data":{"id":77,"status":"PAUSED"}})"));
    }

    static CampaignPlan plan(std::size_t keywords) {
        CampaignPlan p{"1234567890", "us", "Spring", "JPY", "EXACT", {}, 1000.5, 150.4, false};
        for (std::size_t i = 0; i < keywords; ++i) p.keywords.push_back("kw " + std::to_string(i));
        return p;
    }

    // Every keyword of a batch accepted.
    static testkit::FakeResponse all_added(std::size_t first, std::size_t count) {
        json items = json::array();
        for (std::size_t i = first; i < first + count; ++i) {
            items.push_back({{"correlationId", std::to_string(i)}, {"success", true}});
        }
        return fake_json(json{{"result", items}}.dump());
    }
};

TEST_F(AppleAdsCampaignTest, CreatesAPausedCampaignWithItsAdGroupAndKeywordBatches) {
    server.enqueue("POST", kKeywords, all_added(0, 100));
    server.enqueue("POST", kKeywords, all_added(100, 100));
    server.enqueue("POST", kKeywords, all_added(200, 50));
    auto created = create_campaign(*client, plan(250), now);
    ASSERT_TRUE(created) << display_popularity_error(created.error().error);
    EXPECT_EQ(created->campaign_id, 77u);
    EXPECT_EQ(created->ad_group_id, 88u);
    EXPECT_EQ(created->keywords_added, 250u);
    EXPECT_TRUE(created->rejected.empty());

    const json yen = {{"amount", "150"}, {"currency", "JPY"}};
    const auto campaign = server.requests_to(kCampaigns).at(0);
    EXPECT_EQ(campaign.header("x-ap-context"), "adAccountId=42");
    EXPECT_EQ(campaign.body,
              R"({"adAccountId":42,"bidStrategy":{"bidStrategyGoal":"TAP","bidStrategyType":)"
              R"("MANUAL_CPT"},"billingEvent":"TAPS","dailyBudget":{"value":{"amount":"1000",)"
              R"("currency":"JPY"}},"name":"Spring","promotedObjectId":"1234567890",)"
              R"("promotedObjectType":"APPSTORE_APP","startTime":"2025-03-10T00:00:30.000",)"
              R"("status":"PAUSED","targeting":{"countryOrRegion":{"include":["US"]},)"
              R"("supplyPlacement":{"include":["APPSTORE_SEARCH_RESULTS"]},"supplySource":)"
              R"({"include":["APPSTORE"]}}})");
    EXPECT_EQ(body_of(server.requests_to(kAdGroups).at(0)),
              (json{{"automatedKeywordsOptIn", false},
                    {"bidStrategy",
                     {{"bid", yen}, {"bidStrategyGoal", "TAP"}, {"bidStrategyType", "MANUAL_CPT"}}},
                    {"campaignId", 77},
                    {"name", "exact"},
                    {"pricingModel", "CPT"},
                    {"startTime", "2025-03-10T00:00:30.000"},
                    {"status", "ENABLED"}}));

    const auto batches = server.requests_to(kKeywords);
    ASSERT_EQ(batches.size(), 3u);
    const std::vector<std::pair<int, int>> ids = {{0, 99}, {100, 199}, {200, 249}};
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const json body = body_of(batches[b]);
        EXPECT_EQ(body["allowPartialSuccess"], true);
        const json& items = body["items"];
        ASSERT_EQ(items.size(), static_cast<std::size_t>(ids[b].second - ids[b].first + 1));
        EXPECT_EQ(items.front()["correlationId"], std::to_string(ids[b].first));
        EXPECT_EQ(items.back()["correlationId"], std::to_string(ids[b].second));
        EXPECT_EQ(items.back()["data"], (json{{"adGroupId", 88},
                                              {"bid", yen},
                                              {"matchType", "EXACT"},
                                              {"status", "ENABLED"},
                                              {"text", "kw " + std::to_string(ids[b].second)}}));
    }
    EXPECT_EQ(server.requests_to(kCampaign77).size(), 1u);
}

TEST_F(AppleAdsCampaignTest, ACampaignNotReadBackAsPausedFailsWithBothIds) {
    server.set_default("GET", kCampaign77,
                       fake_json(R"({"data":{"id":77,"status":"ENABLED"}})"));
    auto created = create_campaign(*client, plan(0), now);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().campaign_id, 77u);
    EXPECT_EQ(created.error().ad_group_id, 88u);
    EXPECT_EQ(display_popularity_error(created.error().error),
              "unexpected response: Apple reports the new campaign as ENABLED, not PAUSED. Open "
              "Apple Ads and pause it now.");
    EXPECT_EQ(server.requests_to(kKeywords).size(), 0u);
}

TEST_F(AppleAdsCampaignTest, FailuresNameWhatAppleAlreadyMade) {
    server.enqueue("POST", kCampaigns, fake_json(R"({"data":[1],"id":"x"})"));
    auto no_id = create_campaign(*client, plan(1), now);
    EXPECT_EQ(no_id.error().error,
              PopularityError::unexpected_response("Apple did not return the new campaign id"));
    EXPECT_EQ(no_id.error().campaign_id, std::nullopt);

    server.enqueue("POST", kAdGroups, fake_json("bad", 400));
    auto no_group = create_campaign(*client, plan(1), now);
    EXPECT_EQ(no_group.error().error, PopularityError::upstream(400, "bad"));
    EXPECT_EQ(no_group.error().campaign_id, 77u);
    EXPECT_EQ(no_group.error().ad_group_id, std::nullopt);

    server.enqueue("POST", kKeywords, all_added(0, 100));
    server.enqueue("POST", kKeywords, fake_json("down", 500));
    auto third = create_campaign(*client, plan(150), now);
    EXPECT_EQ(third.error().error, PopularityError::upstream(500, "down"));
    EXPECT_EQ(third.error().ad_group_id, 88u);

    server.enqueue("GET", kCampaign77, fake_json(R"({"result":{"id":77}})"));
    auto no_status = create_campaign(*client, plan(0), now);
    EXPECT_EQ(no_status.error().error,
              PopularityError::unexpected_response("the campaign has no status"));
    // Nothing made is ever deleted.
    for (const auto& request : server.requests()) EXPECT_NE(request.method, "DELETE");
}

TEST(KeywordBatchOutcome, MatchesItemsByCorrelationId) {
    const std::vector<std::string> batch = {"a", "b", "c", "d", "e", "f"};
    const json response = json::parse(R"({"result":[
        {"correlationId":"10","success":true},
        {"correlationId":11,"success":false,"error":{"message":"duplicate"}},
        {"correlationId":"11","success":true},
        {"correlationId":"12","success":false,"error":"too long"},
        {"correlationId":"13","success":false},
        {"correlationId":"14","error":{"code":7}},
        {"correlationId":"99","success":true}]})");
    const auto outcome = keyword_batch_outcome(response, batch, 10);
    EXPECT_EQ(outcome.added, 1u);
    EXPECT_EQ(outcome.rejected,
              (std::vector<AdsRejectedKeyword>{{"b", "duplicate"},
                                               {"c", R"("too long")"},
                                               {"d", "rejected by Apple"},
                                               {"e", R"({"code":7})"},
                                               {"f", "Apple's answer did not mention this keyword"}}));
    EXPECT_EQ(keyword_batch_outcome(json::object(), batch, 0).rejected.size(), 6u);
}

TEST(CreatedId, ReadsTheIdWhereAppleWritesIt) {
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
        {R"({"data":{"id":5}})", 5},        {R"({"result":{"id":5}})", 5},
        {R"({"data":[],"id":7})", 7},       {R"({"id":" 123 "})", 123},
        {R"({"id":12.7})", 12},             {R"({"id":-3})", 0},
        {R"({"id":1e30})", UINT64_MAX},     {R"({"id":"abc"})", std::nullopt},
        {R"({"data":{"name":"x"}})", std::nullopt}, {R"({"id":true})", std::nullopt},
    };
    for (const auto& [text, id] : cases) {
        auto read = created_id(json::parse(text), "ad group");
        if (id) {
            EXPECT_EQ(read, *id) << text;
        } else {
            EXPECT_EQ(read.error().message, "Apple did not return the new ad group id") << text;
        }
    }
}

TEST(MoneyValue, UsesTheCurrencysDecimals) {
    const std::vector<std::tuple<double, std::string, std::string>> cases = {
        {1, "USD", "1.00"}, {1234.5, "USD", "1234.50"}, {150.4, "JPY", "150"},
        {2.5, "JPY", "2"},  {3.5, " krw ", "4"},        {0.125, "EUR", "0.12"},
        {150.4, "jpy", "150"}};
    for (const auto& [amount, currency, text] : cases) {
        EXPECT_EQ(money_value(amount, currency), (json{{"amount", text}, {"currency", currency}}))
            << amount << currency;
    }
    EXPECT_EQ(start_time_text(*parse_rfc3339("2025-03-09T23:59:30.750Z")),
              "2025-03-10T00:00:30.000");
}

TEST(LastCampaignToJson, WritesTheMembersInOrder) {
    AdsCreateReport report{*parse_rfc3339("2025-03-09T23:59:30.750Z"),
                           "Spring \"A\"\n",
                           "us",
                           77,
                           std::nullopt,
                           5'000'000'000,
                           {{"kw", "dup\t"}},
                           std::nullopt};
    EXPECT_EQ(last_campaign_to_json(report),
              R"({"at":"2025-03-09T23:59:30Z","name":"Spring \"A\"\n","country":"us",)"
              R"("campaignId":"77","adGroupId":null,"keywordsAdded":4294967295,)"
              R"("keywordsRejected":[{"text":"kw","reason":"dup\t"}],"error":null})");
    report = {report.at, "é\x01", "us", std::nullopt, std::nullopt, 0, {}, "failed"};
    EXPECT_EQ(last_campaign_to_json(report),
              R"({"at":"2025-03-09T23:59:30Z","name":"é\u0001","country":"us",)"
              R"("campaignId":null,"adGroupId":null,"keywordsAdded":0,"keywordsRejected":[],)"
              R"("error":"failed"})");
}

}  // namespace
}  // namespace vorlaquin::popularity
