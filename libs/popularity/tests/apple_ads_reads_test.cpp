#include "vorlaquin/popularity/apple_ads_reads.hpp"
#include "apple_ads_fixture.hpp"

namespace vorlaquin::popularity {
namespace {

using nlohmann::json;
using testkit::fake_json;

constexpr Day kReadsFirst = Day{std::chrono::year{2025} / 5 / 1};
constexpr Day kReadsLast = Day{std::chrono::year{2025} / 5 / 30};

class AppleAdsReadsTest : public AppleAdsTest {
  protected:
    std::shared_ptr<AppleAdsClient> account_client() {
        serve_token();
        AppleAdsConfig c = config();
        c.account_id = 5;
        return make_client(std::move(c));
    }

    // A page of `count` campaigns of app 0123 with ids from `first`.
    static std::string campaign_page(int first, int count, const std::string& pagination) {
        json result = json::array();
        for (int i = 0; i < count; ++i) {
            result.push_back({{"id", first + i},
                              {"name", "C" + std::to_string(first + i)},
                              {"promotedObjectId", "0123"}});
        }
        json page = {{"result", result}};
        if (!pagination.empty()) page["pagination"] = json::parse(pagination);
        return page.dump();
    }

    std::vector<json> sent_bodies(std::string_view path) const {
        std::vector<json> out;
        for (const auto& request : server.requests_to(api(path))) out.push_back(body_of(request));
        return out;
    }
};

TEST_F(AppleAdsReadsTest, AdAccountReadsNameAndCurrency) {
    const std::vector<std::pair<std::string, std::optional<AdAccountInfo>>> cases = {
        {R"({"data":{"name":"Main","currency":"usd"}})", AdAccountInfo{5, "Main", "USD"}},
        {R"({"billingCurrency":"EUR"})", AdAccountInfo{5, "", "EUR"}},
        {R"({"result":{"currency":5,"billingCurrency":"JPY"}})", AdAccountInfo{5, "", "JPY"}},
        {R"({"data":{"currency":"us","billingCurrency":"EUR"}})", std::nullopt},
        {R"({"data":{"currency":"usdx"}})", std::nullopt},
        {R"({"data":{"name":"Main"},"currency":"USD"})", std::nullopt},
        {R"({"currency":""})", std::nullopt},
        {R"(["USD"])", std::nullopt},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(read_ad_account(json::parse(body), 5), expected) << body;
    }

    auto client = account_client();
    server.enqueue("GET", api("/ad-accounts/5"), fake_json(cases[0].first));
    server.enqueue("GET", api("/ad-accounts/5"), fake_json(R"({"data":{"currency":"us"}})"));
    EXPECT_EQ(get_ad_account(*client), (AdAccountInfo{5, "Main", "USD"}));
    EXPECT_EQ(server.requests_to(api("/ad-accounts/5")).at(0).header("x-ap-context"),
              "adAccountId=5");
    const auto refused = get_ad_account(*client);
    ASSERT_FALSE(refused);
    EXPECT_EQ(display_popularity_error(refused.error()),
              "unexpected response: the ad account response has no billing currency");
}

TEST_F(AppleAdsReadsTest, AppIdIsTrimmedDigitsOrNothingIsSent) {
    auto client = account_client();
    for (std::string_view bad : {"", "   ", "12a3", "\u0661\u0662"}) {
        const auto result = query_app_campaigns(*client, bad);
        ASSERT_FALSE(result) << bad;
        EXPECT_EQ(result.error(),
                  PopularityError::invalid_input("adam id must be the numeric App Store id"));
    }
    EXPECT_EQ(server.request_count(), 0u);

    server.enqueue("POST", api("/campaigns/query"),
                   fake_json(R"({"result":[{"id":1,"name":"A","promotedObjectId":"0123 "},
                                           {"id":2,"name":"B","promotedObjectId":"123"},
                                           {"id":3,"name":"C","promotedObjectId":123}]})"));
    const auto campaigns = query_app_campaigns(*client, " 0123 ");
    ASSERT_TRUE(campaigns) << display_popularity_error(campaigns.error());
    ASSERT_EQ(campaigns->size(), 1u);
    EXPECT_EQ(campaigns->at(0).id, 1u);
    const json sent = sent_bodies("/campaigns/query").at(0);
    EXPECT_EQ(sent["filters"][1],
              (json{{"field", "promotedObjectId"}, {"operator", "EQUALS"}, {"value", "0123"}}));
    EXPECT_EQ(sent["filters"][0]["value"], "APPSTORE_APP");
    EXPECT_EQ(sent["pagination"],
              (json{{"fetchTotalCount", true}, {"offset", 0}, {"pageSize", 200}}));
}

TEST_F(AppleAdsReadsTest, CampaignPagesFollowTheTotalOrFullPages) {
    auto client = account_client();
    const std::string path = api("/campaigns/query");
    auto offsets = [&] {
        std::vector<std::uint64_t> out;
        for (const json& body : sent_bodies("/campaigns/query")) {
            out.push_back(body["pagination"]["offset"].get<std::uint64_t>());
        }
        return out;
    };

    // An integer total: 450 gives offsets 0, 200 and 400.
    server.enqueue("POST", path, fake_json(campaign_page(0, 200, R"({"totalCount":450})")));
    server.enqueue("POST", path, fake_json(campaign_page(200, 200, R"({"totalCount":450})")));
    server.enqueue("POST", path, fake_json(campaign_page(400, 50, R"({"totalCount":450})")));
    auto read = query_app_campaigns(*client, "0123");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 450u);
    EXPECT_EQ(offsets(), (std::vector<std::uint64_t>{0, 200, 400}));

    // Totals that are not integers count as absent: then a page of 199 ends the query.
    for (const char* total : {"-1", "12.5", "450.0", R"("450")"}) {
        const std::size_t before = server.requests_to(path).size();
        const std::string pagination = std::string(R"({"totalCount":)") + total + "}";
        server.enqueue("POST", path, fake_json(campaign_page(0, 200, pagination)));
        server.enqueue("POST", path, fake_json(campaign_page(200, 199, pagination)));
        read = query_app_campaigns(*client, "0123");
        ASSERT_TRUE(read) << total;
        EXPECT_EQ(read->size(), 399u) << total;
        EXPECT_EQ(server.requests_to(path).size(), before + 2) << total;
    }

    // An empty or missing result ends the query even when the total promises more.
    const std::size_t before = server.requests_to(path).size();
    server.enqueue("POST", path, fake_json(R"({"pagination":{"totalCount":900}})"));
    read = query_app_campaigns(*client, "0123");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
    EXPECT_EQ(server.requests_to(path).size(), before + 1);
}

TEST_F(AppleAdsReadsTest, CampaignListStopsAtTwoThousandAndFailsWhole) {
    auto client = account_client();
    const std::string path = api("/campaigns/query");
    for (int page = 0; page < 10; ++page) {
        server.enqueue("POST", path,
                       fake_json(campaign_page(page * 200, 200, R"({"totalCount":9000})")));
    }
    auto read = query_app_campaigns(*client, "0123");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 2000u);
    EXPECT_EQ(server.requests_to(path).size(), 10u);

    // Passed-over elements still count toward the offset; an error on page two drops page one.
    server.enqueue("POST", path, fake_json(R"({"result":[{"id":1,"name":"A","promotedObjectId":"9"},
                                           {"id":2,"promotedObjectId":"0123"},
                                           {"id":3,"name":"C","promotedObjectId":"0123","deleted":true}],
                                 "pagination":{"totalCount":4}})"));
    server.enqueue("POST", path, testkit::fake_text(500, "down"));
    read = query_app_campaigns(*client, "0123");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), PopularityError::upstream(500, "down"));
    EXPECT_EQ(sent_bodies("/campaigns/query").back()["pagination"]["offset"], 3);
}

TEST(AppleAdsCampaignReader, ReadsWhatFitsAndPassesOverTheRest) {
    auto campaign = [](const std::string& fields) {
        return read_campaign(json::parse(R"({"name":"N",)" + fields + "}"));
    };
    struct IdCase {
        std::string id;
        std::optional<std::uint64_t> expected;
    };
    for (const auto& [id, expected] : std::vector<IdCase>{{"42", 42},
                                                          {R"("42")", 42},
                                                          {R"(" 42.9 ")", 42},
                                                          {"-5", 0},
                                                          {R"("4x")", std::nullopt},
                                                          {"null", std::nullopt}}) {
        const auto read = campaign(R"("id":)" + id);
        EXPECT_EQ(read ? std::optional(read->id) : std::nullopt, expected) << id;
    }
    EXPECT_FALSE(campaign(R"("id":1,"deleted":true)"));
    EXPECT_TRUE(campaign(R"("id":1,"deleted":"true")"));
    EXPECT_FALSE(read_campaign(json::parse(R"({"id":1})")));

    const auto full = campaign(R"("id":1,"status":"ENABLED","displayStatus":7,
        "targeting":{"countryOrRegion":{"include":["US","gb",5]},
                     "supplyPlacement":{"include":["APPSTORE_SEARCH_RESULTS"]}},
        "dailyBudget":{"amount":"10.50","currency":"USD"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->countries, (std::vector<std::string>{"us", "gb"}));
    EXPECT_EQ(full->placements, (std::vector<std::string>{"APPSTORE_SEARCH_RESULTS"}));
    EXPECT_EQ(full->status, "ENABLED");
    EXPECT_EQ(full->display_status, std::nullopt);
    EXPECT_EQ(full->daily_budget, (MoneyAmount{10.5, "USD"}));

    const std::vector<std::pair<std::string, std::optional<MoneyAmount>>> money = {
        {R"({"value":{"amount":7,"currency":"EUR"}})", MoneyAmount{7, "EUR"}},
        {R"({"amount":3})", MoneyAmount{3, std::nullopt}},
        {R"({"currency":"USD"})", std::nullopt},
        {R"({"amount":"ten"})", std::nullopt},
        {R"("10")", std::nullopt},
    };
    for (const auto& [value, expected] : money)
        EXPECT_EQ(read_money(json::parse(value)), expected) << value;
}

TEST(AppleAdsReportRows, CountsReadLeniently) {
    auto taps = [](const std::string& value) {
        return read_report_totals(json::parse(R"({"totalMetrics":{"taps":)" + value + "}}")).taps;
    };
    for (const char* value : {"42", "42.9", R"("42")", R"(" 42 ")", R"("4.2e1")"}) {
        EXPECT_EQ(taps(value), 42u) << value;
    }
    for (const char* value : {R"("n/a")", "null", "true", "-3"})
        EXPECT_EQ(taps(value), 0u) << value;

    auto installs = [](const std::string& total) {
        return read_report_totals(
                   json::parse(R"({"totalMetrics":{"tapInstalls":10)" + total + "}}"))
            .installs;
    };
    EXPECT_EQ(installs(R"(,"totalInstalls":12)"), 12u);
    EXPECT_EQ(installs(R"(,"totalInstalls":7)"), 10u);
    EXPECT_EQ(installs(""), 10u);
    EXPECT_EQ(installs(R"(,"totalInstalls":-4)"), 10u);
    EXPECT_EQ(installs(R"(,"totalInstalls":"many")"), 10u);

    const auto spent = read_report_totals(
        json::parse(R"({"totalMetrics":{"localSpend":{"amount":"2.5","currency":"USD"}}})"));
    EXPECT_EQ(spent, (ReportTotals{0, 0, 0, 2.5, "USD"}));

    EXPECT_EQ(read_campaign_report_row(json::parse(R"({"metadata":{"id":9}})")),
              (CampaignReportRow{9, 0, 0, 0, 0, std::nullopt}));
    EXPECT_FALSE(
        read_campaign_report_row(json::parse(R"({"metadata":{"campaignId":"x","id":9}})")));
    EXPECT_FALSE(read_campaign_report_row(json::parse(R"({"totalMetrics":{}})")));

    const auto keyword = read_keyword_bid_row(json::parse(
        R"({"metadata":{"keyword":{"text":"  photo editor "},"campaignId":"123","matchType":"EXACT"},
            "insights":{"bidRecommendation":{"suggestedBidAmount":{"amount":"1.25","currency":"USD"}}},
            "totalMetrics":{"taps":3,"tapInstalls":1,"impressions":99}})"));
    ASSERT_TRUE(keyword);
    EXPECT_EQ(*keyword, (KeywordBidRow{"photo editor", "EXACT", 123, MoneyAmount{1.25, "USD"}, 3, 1,
                                       0, std::nullopt}));
    EXPECT_EQ(read_keyword_bid_row(json::parse(R"({"metadata":{"text":"a","campaignId":1}})"))
                  ->suggested_bid,
              std::nullopt);
    EXPECT_FALSE(read_keyword_bid_row(json::parse(R"({"metadata":{"text":5,"campaignId":1}})")));
    EXPECT_FALSE(read_keyword_bid_row(json::parse(R"({"metadata":{}})")));
}

TEST_F(AppleAdsReadsTest, ReportsSendTheirBodiesAndFailWhole) {
    auto client = account_client();
    EXPECT_EQ(campaign_report(*client, {}, kReadsFirst, kReadsLast)->size(), 0u);
    EXPECT_EQ(server.request_count(), 0u);

    const std::string campaigns = api("/reports/apps/campaigns/query");
    server.enqueue(
        "POST", campaigns,
        fake_json(R"({"result":{"rows":[{"metadata":{"campaignId":1},"totalMetrics":{"taps":1}},
                                                   {"metadata":{"campaignId":2}},
                                                   {"metadata":{"campaignId":1},"totalMetrics":{"taps":2}}]}})"));
    const auto rows = campaign_report(*client, {1, 3}, kReadsFirst, kReadsLast);
    ASSERT_TRUE(rows) << display_popularity_error(rows.error());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(1).taps, 2u);
    EXPECT_EQ(body_of(server.requests_to(campaigns).at(0)),
              (json{{"pagination", {{"offset", 0}, {"pageSize", 1000}}},
                    {"timeRange",
                     {{"start", "2025-05-01"}, {"end", "2025-05-30"}, {"timeZone", "ORTZ"}}}}));

    AppleAdsConfig small = config();
    small.account_id = 5;
    small.page_size = 1;
    auto paged = make_client(small);
    const std::string keywords = api("/reports/apps/keywords/query");
    server.enqueue("POST", keywords,
                   fake_json(R"({"result":{"rows":[{"metadata":{"text":"a","campaignId":4}}]}})"));
    server.enqueue("POST", keywords, testkit::fake_text(404, "gone"));
    const auto failed = keyword_bid_report(*paged, 4, kReadsFirst, kReadsLast);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), PopularityError::upstream(404, "gone"));
    EXPECT_EQ(body_of(server.requests_to(keywords).at(0))["filters"],
              (json::array({{{"field", "campaignId"}, {"operator", "EQUALS"}, {"value", "4"}}})));
}

}  // namespace
}  // namespace vorlaquin::popularity
