#include "vorlaquin/popularity/apple_ads_search_terms.hpp"
#include "apple/report_wire.hpp"
#include "apple_ads_fixture.hpp"

namespace vorlaquin::popularity {
namespace {

using nlohmann::json;
using testkit::fake_json;

constexpr Day kTermsJan1 = Day{std::chrono::year{2025} / 1 / 1};

constexpr std::string_view kCompleteCampaign =
    R"("name":"N","promotedObjectType":"APPSTORE_APP","promotedObjectId":"77","deleted":false)";

class SearchTermReadsTest : public AppleAdsTest {
  protected:
    std::shared_ptr<AppleAdsClient> client_with(std::uint32_t page_size = 1000) {
        serve_token();
        AppleAdsConfig c = config();
        c.account_id = 5;
        c.page_size = page_size;
        return make_client(std::move(c));
    }

    static std::string campaigns(int first, int count, const std::string& tail = "") {
        json result = json::array();
        for (int i = 0; i < count; ++i) {
            json campaign = json::parse("{" + std::string(kCompleteCampaign) + "}");
            campaign["id"] = first + i;
            result.push_back(campaign);
        }
        return R"({"result":)" + result.dump() + tail + "}";
    }

    static std::string rows_page(const std::string& rows) {
        return R"({"result":{"rows":[)" + rows + "]}}";
    }

    static std::string row(const std::string& country, const std::string& extra = "") {
        return R"({"metadata":{"campaignId":3,"countryOrRegion":)" + json(country).dump() + extra +
               R"(},"totalMetrics":{"impressions":10,"taps":2,"tapInstalls":1}})";
    }

    std::vector<json> sent(std::string_view path) const {
        std::vector<json> out;
        for (const auto& request : server.requests_to(api(path))) out.push_back(body_of(request));
        return out;
    }
};

// Each bad body fails the whole response with the reader's message behind the client's prefix.
TEST_F(SearchTermReadsTest, WireRecordsRefuseWhatDoesNotFit) {
    auto client = client_with();
    const std::string with_id = std::string(kCompleteCampaign);
    struct WireCase {
        std::string body;
        std::string names;
    };
    const std::vector<WireCase> campaign_cases = {
        {R"({"result":null})", "a sequence"},
        {R"({"pagination":{}})", "missing field `result`"},
        {R"({"result":[{"id":"7",)" + with_id + "}]}", "u64"},
        {R"({"result":[{"id":-1,)" + with_id + "}]}", "u64"},
        {R"({"result":[{"id":1.5,)" + with_id + "}]}", "u64"},
        {R"({"result":[{"id":7,"promotedObjectType":"APPSTORE_APP","promotedObjectId":"77"}]})",
         "missing field `name`"},
        {R"({"result":[{"id":7,"name":"N","promotedObjectType":"A","promotedObjectId":"77"}]})",
         "missing field `deleted`"},
        {R"({"result":[{"id":7,"status":null,"status":"ENABLED",)" + with_id + "}]}",
         "duplicate field `status`"},
        {R"({"result":[{"id":7,"promotedObjectId":77,"name":"N","promotedObjectType":"A","deleted":false}]})",
         "a string"},
        {R"({"result":[{"id":7,"targeting":{"countryOrRegion":{"include":null}},)" + with_id +
             "}]}",
         "a sequence"},
        {R"({"result":[{"id":7,"targeting":{"countryOrRegion":{"include":["US",5]}},)" + with_id +
             "}]}",
         "a string"},
    };
    for (const auto& [body, names] : campaign_cases) {
        server.enqueue("POST", api("/campaigns/query"), fake_json(body));
        const auto read = list_report_campaigns(*client, "77");
        ASSERT_FALSE(read) << body;
        const std::string text = display_popularity_error(read.error());
        EXPECT_TRUE(text.starts_with("unexpected response: Apple Ads response: ")) << text;
        EXPECT_NE(text.find(names), std::string::npos) << body << " gave " << text;
    }

    const std::vector<WireCase> row_cases = {
        {"null", "struct SearchTermRowWire"},
        {R"({"metadata":{"campaignId":3,"countryOrRegion":"US"}})", "missing field `totalMetrics`"},
        {row("US", R"(,"keyword":"photo")"), "struct KeywordWire"},
        {R"({"metadata":{"campaignId":"3"},"totalMetrics":{"impressions":1,"taps":1,"tapInstalls":1}})",
         "u64"},
        {R"({"metadata":{"CampaignId":3},"totalMetrics":{"impressions":1,"taps":1,"tapInstalls":1}})",
         "missing field `campaignId`"},
        {R"({"metadata":{"campaignId":3},"totalMetrics":{"impressions":1,"tapInstalls":1}})",
         "missing field `taps`"},
    };
    for (const auto& [body, names] : row_cases) {
        server.enqueue("POST", api("/reports/apps/searchterms/query"), fake_json(rows_page(body)));
        const auto read = read_search_term_report(*client, 3, kTermsJan1, kTermsJan1);
        ASSERT_FALSE(read) << body;
        const std::string text = display_popularity_error(read.error());
        EXPECT_TRUE(text.starts_with("unexpected response: Apple Ads response: ")) << text;
        EXPECT_NE(text.find(names), std::string::npos) << body << " gave " << text;
    }
}

TEST(SearchTermWireRecords, DefaultsAndSkippedMembers) {
    auto list = wire::read_campaign_list_response(json::parse(R"({"result":[]})"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->result.empty());
    EXPECT_FALSE(list->pagination);

    list = wire::read_campaign_list_response(json::parse(
        R"({"result":[{"id":18446744073709551615,"status":null,"targeting":null,"extra":{"a":[1]},)" +
        std::string(kCompleteCampaign) + R"(}],"pagination":{"TotalCount":3}})"));
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(list->result.at(0).id, 18446744073709551615u);
    EXPECT_FALSE(list->result.at(0).status);
    EXPECT_FALSE(list->result.at(0).targeting);
    ASSERT_TRUE(list->pagination);
    EXPECT_FALSE(list->pagination->total_count);

    list = wire::read_campaign_list_response(
        json::parse(R"({"result":[{"id":1,"targeting":{"countryOrRegion":{}},)" +
                    std::string(kCompleteCampaign) + R"(}],"pagination":{"totalCount":null}})"));
    ASSERT_TRUE(list) << list.error();
    EXPECT_TRUE(list->result.at(0).targeting->country_or_region->include.empty());

    const auto row = wire::read_search_term_row_wire(json::parse(
        R"({"metadata":{"campaignId":3,"keyword":{}},
            "totalMetrics":{"impressions":1,"taps":2,"tapInstalls":3,"totalInstalls":null,
                            "localSpend":{"amount":"1"}}})"));
    ASSERT_TRUE(row) << row.error();
    EXPECT_FALSE(row->metadata.search_term_text);
    ASSERT_TRUE(row->metadata.keyword);
    EXPECT_FALSE(row->metadata.keyword->text);
    EXPECT_FALSE(row->total_metrics.total_installs);
    EXPECT_FALSE(wire::read_search_term_row_wire(json::parse(
                                                     R"({"metadata":{"campaignId":3,"keyword":null},
                         "totalMetrics":{"impressions":1,"taps":2,"tapInstalls":3}})"))
                     ->metadata.keyword);
}

TEST_F(SearchTermReadsTest, CampaignsAreThoseOfTheAppInPagesOfAtMostAThousand) {
    auto client = client_with(5000);
    const std::string path = api("/campaigns/query");
    server.enqueue("POST", path, fake_json(R"({"result":[
        {"id":1,"name":"A","promotedObjectType":"APPSTORE_APP","promotedObjectId":"0123 ","deleted":false,
         "targeting":{"countryOrRegion":{"include":["US","Gb"]}},"status":"ENABLED"},
        {"id":2,"name":"B","promotedObjectType":"APPSTORE_APP","promotedObjectId":"123","deleted":false},
        {"id":3,"name":"C","promotedObjectType":"appstore_app","promotedObjectId":"0123","deleted":false},
        {"id":4,"name":"D","promotedObjectType":"APPSTORE_APP ","promotedObjectId":"0123","deleted":false},
        {"id":5,"name":"E","promotedObjectType":"APPSTORE_APP","promotedObjectId":"0123","deleted":true}],
        "pagination":{"totalCount":5}})"));
    const auto read = list_report_campaigns(*client, " 0123 ");
    ASSERT_TRUE(read) << display_popularity_error(read.error());
    EXPECT_EQ(
        *read,
        (std::vector<ReportCampaign>{{1, "A", "0123 ", {"us", "gb"}, "ENABLED", std::nullopt}}));
    const json body = sent("/campaigns/query").at(0);
    EXPECT_EQ(body["filters"][1]["value"], "0123");
    EXPECT_EQ(body["pagination"],
              (json{{"fetchTotalCount", true}, {"offset", 0}, {"pageSize", 1000}}));

    // A total of 2500: offsets 0, 1000 and 2000.
    server.enqueue("POST", path,
                   fake_json(campaigns(0, 1000, R"(,"pagination":{"totalCount":2500})")));
    server.enqueue("POST", path,
                   fake_json(campaigns(1000, 1000, R"(,"pagination":{"totalCount":2500})")));
    server.enqueue("POST", path,
                   fake_json(campaigns(2000, 500, R"(,"pagination":{"totalCount":2500})")));
    ASSERT_EQ(list_report_campaigns(*client, "77")->size(), 2500u);
    std::vector<std::uint64_t> offsets;
    for (const json& page : sent("/campaigns/query"))
        offsets.push_back(page["pagination"]["offset"]);
    EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 0, 1000, 2000}));

    // Without a total a full page asks for more, a short one ends; 5,000 held ends the listing.
    server.enqueue("POST", path, fake_json(campaigns(0, 1000)));
    server.enqueue("POST", path, fake_json(campaigns(1000, 999)));
    EXPECT_EQ(list_report_campaigns(*client, "77")->size(), 1999u);
    for (int page = 0; page < 6; ++page)
        server.enqueue("POST", path, fake_json(campaigns(page * 1000, 1000)));
    EXPECT_EQ(list_report_campaigns(*client, "77")->size(), 5000u);
    EXPECT_EQ(sent("/campaigns/query").size(), 4u + 2u + 5u);

    const auto bad = list_report_campaigns(*client, "7a");
    ASSERT_FALSE(bad);
    EXPECT_EQ(display_popularity_error(bad.error()),
              "invalid input: adam id must be the numeric App Store id");
    EXPECT_EQ(sent("/campaigns/query").size(), 11u);
}

TEST_F(SearchTermReadsTest, ReportWindowIsOneToNinetyDays) {
    auto client = client_with(5000);
    const std::string path = api("/reports/apps/searchterms/query");
    server.set_default("POST", path, fake_json(R"({"result":{"rows":[]}})"));
    struct WindowCase {
        Day last;
        bool accepted;
    };
    using std::chrono::days;
    for (const auto& [last, accepted] : std::vector<WindowCase>{{kTermsJan1, true},
                                                                {kTermsJan1 + days(89), true},
                                                                {kTermsJan1 + days(90), false},
                                                                {kTermsJan1 - days(1), false}}) {
        const std::size_t before = server.requests_to(path).size();
        const auto read = read_search_term_report(*client, 3, kTermsJan1, last);
        EXPECT_EQ(read.has_value(), accepted) << format_day(last);
        EXPECT_EQ(server.requests_to(path).size(), before + (accepted ? 1 : 0));
        if (!accepted) {
            EXPECT_EQ(display_popularity_error(read.error()),
                      "invalid input: search-terms range must be 1–90 days");
        }
    }
    EXPECT_EQ(
        sent("/reports/apps/searchterms/query").at(1),
        (json{{"filters",
               json::array({{{"field", "campaignId"}, {"operator", "EQUALS"}, {"value", "3"}}})},
              {"groupBy", json::array({"countryOrRegion"})},
              {"pagination", {{"offset", 0}, {"pageSize", 5000}}},
              {"timeRange",
               {{"start", "2025-01-01"}, {"end", "2025-03-31"}, {"timeZone", "ORTZ"}}}}));
}

TEST_F(SearchTermReadsTest, RowsAreTrimmedAndNeedATwoLetterCountry) {
    auto client = client_with();
    const std::string path = api("/reports/apps/searchterms/query");
    server.enqueue(
        "POST", path,
        fake_json(rows_page(row(" US ", R"(,"searchTermText":"  ","searchTermSource":" AUTO ",
                       "keyword":{"text":" Photo Editor ","matchType":"EXACT"})") +
                            "," + row("Us", R"(,"keyword":{"matchType":"BROAD"})"))));
    const auto read = read_search_term_report(*client, 3, kTermsJan1, kTermsJan1);
    ASSERT_TRUE(read) << display_popularity_error(read.error());
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(read->at(0), (SearchTermReportRow{3, "us", std::nullopt, "AUTO", "Photo Editor",
                                                "EXACT", 10, 2, 1, std::nullopt}));
    EXPECT_EQ(read->at(1).country, "us");
    EXPECT_FALSE(read->at(1).keyword);
    EXPECT_EQ(read->at(1).match_type, "BROAD");

    for (
        const std::string& bad :
        {row("USA"), row(""), row("   "),
         std::string(
             R"({"metadata":{"campaignId":3},"totalMetrics":{"impressions":1,"taps":1,"tapInstalls":1}})")}) {
        server.enqueue("POST", path, fake_json(rows_page(row("US") + "," + bad)));
        const auto failed = read_search_term_report(*client, 3, kTermsJan1, kTermsJan1);
        ASSERT_FALSE(failed) << bad;
        EXPECT_EQ(failed.error(),
                  PopularityError::unexpected_response(
                      "Apple Ads search-terms row came back without a country (countryOrRegion)"));
    }

    // A failure on the third page gives no rows.
    auto paged = client_with(1);
    server.enqueue("POST", path, fake_json(rows_page(row("US"))));
    server.enqueue("POST", path, fake_json(rows_page(row("GB"))));
    server.enqueue("POST", path, testkit::fake_text(400, "bad"));
    const auto third = read_search_term_report(*paged, 3, kTermsJan1, kTermsJan1);
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error(), PopularityError::upstream(400, "bad"));
}

}  // namespace
}  // namespace vorlaquin::popularity
