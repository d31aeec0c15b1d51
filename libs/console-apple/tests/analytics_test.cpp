#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "gzip_fixture.hpp"
#include "vorlaquin/console-apple/analytics.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;
using testing::gzip_text;

json analytics_resource(const std::string& id, json attributes) {
    return {{"type", "x"}, {"id", id}, {"attributes", std::move(attributes)}};
}

json analytics_list(json items) {
    return {{"data", std::move(items)}};
}

struct AnalyticsReports : FakeAsc {
    // The two report listings (engagement first), each instance's segments, and their files.
    void reports(json engagement, json commerce) {
        answer("GET", "/v1/analyticsReportRequests/req1/reports",
               analytics_list(engagement).dump());
        answer("GET", "/v1/analyticsReportRequests/req1/reports", analytics_list(commerce).dump());
    }
    void instances(const std::string& report, json items) {
        answer("GET", "/v1/analyticsReports/" + report + "/instances",
               analytics_list(items).dump());
    }
    void segment(const std::string& instance, const std::string& name, std::string table,
                 unsigned status = 200) {
        answer("GET", "/v1/analyticsReportInstances/" + instance + "/segments",
               analytics_list({analytics_resource("s-" + name,
                                                  {{"url", server.base_url() + "/files/" + name}}),
                               analytics_resource("s-none", json::object())})
                   .dump());
        server.enqueue("GET", "/files/" + name,
                       testkit::fake_text(status, gzip_text(table), "application/octet-stream"));
    }
};

TEST_F(AnalyticsReports, ListsAndCreatesRequests) {
    answer("GET", "/v1/apps/app1/analyticsReportRequests",
           analytics_list({analytics_resource(
                               "r1", {{"accessType", "ONGOING"}, {"stoppedDueToInactivity", true}}),
                           analytics_resource("r2", {{"stoppedDueToInactivity", "yes"}})})
               .dump());
    auto listed = list_report_requests(*client, "app1");
    ASSERT_TRUE(listed) << display_asc_error(listed.error());
    EXPECT_EQ(*listed, (std::vector<ReportRequest>{{"r1", ReportAccess::Ongoing, true},
                                                   {"r2", ReportAccess::Other, false}}));
    EXPECT_EQ(server.requests().at(0).target, "/v1/apps/app1/analyticsReportRequests?limit=200");

    answer("POST", "/v1/analyticsReportRequests", R"({"data":{"id":"new1","type":"x"}})", 201);
    auto created = create_report_request(*client, "app1", ReportAccess::OneTimeSnapshot);
    ASSERT_TRUE(created) << display_asc_error(created.error());
    EXPECT_EQ(*created, (ReportRequest{"new1", ReportAccess::OneTimeSnapshot, false}));
    EXPECT_EQ(json::parse(server.requests().at(1).body),
              json::parse(R"({"data":{"attributes":{"accessType":"ONE_TIME_SNAPSHOT"},
                 "relationships":{"app":{"data":{"id":"app1","type":"apps"}}},
                 "type":"analyticsReportRequests"}})"));

    for (const char* bad : {"", "a/b", "a b"}) {
        EXPECT_EQ(list_report_requests(*client, bad).error().kind, AscError::Kind::InvalidInput);
        EXPECT_EQ(create_report_request(*client, bad, ReportAccess::Ongoing).error().kind,
                  AscError::Kind::InvalidInput);
    }
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(AnalyticsReports, PicksStandardReportsAndReadsUnreadInstancesOldestFirst) {
    reports({analytics_resource(
                 "pre", {{"name", "App Store Discovery and Engagement Standard pre-order"}}),
             analytics_resource("nameless", json::object()),
             analytics_resource("eng", {{"name", "App Store DISCOVERY AND ENGAGEMENT STANDARD"}})},
            {analytics_resource("com", {{"name", "App Downloads Standard"}})});
    instances("eng", {analytics_resource("e2", {{"processingDate", "2024-03-02"}}),
                      analytics_resource("e1", {{"processingDate", "03/01/2024"}}),
                      analytics_resource("old", {{"processingDate", "2024-03-01"}})});
    instances("com", {analytics_resource("c1", {{"processingDate", "2024-03-01"}}),
                      analytics_resource("undated", json::object())});
    segment(
        "e1", "e1",
        "date,source type,territory,event,counts\n2024-03-01,App Store Search,US,Impression,5\n");
    segment("c1", "c1",
            "date,source type,territory,download type,counts\n"
            "2024-03-01,App Store Search,US,Redownload,2\n");
    segment("e2", "e2", "date,source type,territory,event,counts\n2024-03-02,,US,Page view,1\n");

    const Day since = *parse_day("2024-03-01");
    auto fetched = fetch_report_rows(*client, "req1", {"old"}, since);
    ASSERT_TRUE(fetched) << display_asc_error(fetched.error());
    EXPECT_EQ(fetched->instance_ids, (std::vector<std::string>{"e1", "c1", "e2"}));
    EXPECT_TRUE(fetched->saw_instances);
    EXPECT_EQ(fetched->remaining, 0u);
    ASSERT_EQ(fetched->rows.size(), 2u);
    EXPECT_EQ(fetched->rows[0], (AnalyticsRow{since, TrafficSource::Search, "us", 5, 0, 2}));
    EXPECT_EQ(fetched->rows[1].page_views, 1u);
    EXPECT_EQ(
        server.requests().at(0).target,
        "/v1/analyticsReportRequests/req1/reports?filter[category]=APP_STORE_ENGAGEMENT&limit=200");
    EXPECT_EQ(server.requests_to("/v1/analyticsReports/pre/instances").size(), 0u);
}

TEST_F(AnalyticsReports, MaxInstancesZeroReadsNothingAndCountsRemaining) {
    reports({analytics_resource("eng", {{"name", "Discovery and Engagement Standard"}})},
            {analytics_resource("com", {{"name", "Downloads Detailed"}})});
    instances("eng", {analytics_resource("e1", {{"processingDate", "2024-03-01"}}),
                      analytics_resource("e2", json::object())});
    auto fetched = fetch_report_rows(*client, "req1", {}, std::nullopt, 0);
    ASSERT_TRUE(fetched) << display_asc_error(fetched.error());
    EXPECT_TRUE(fetched->rows.empty());
    EXPECT_TRUE(fetched->instance_ids.empty());
    EXPECT_EQ(fetched->remaining, 2u);
    EXPECT_TRUE(fetched->saw_instances);
    EXPECT_EQ(server.request_count(), 3u);
}

TEST_F(AnalyticsReports, AFailingLastSegmentReturnsNoRows) {
    reports({analytics_resource("eng", {{"name", "Discovery and Engagement Standard"}})},
            json::array());
    instances("eng", {analytics_resource("e1", {{"processingDate", "2024-03-01"}}),
                      analytics_resource("e2", {{"processingDate", "2024-03-02"}})});
    segment("e1", "e1", "date,event,counts\n2024-03-01,impression,5\n");
    segment("e2", "e2", "", 500);
    auto fetched = fetch_report_rows(*client, "req1", {}, std::nullopt);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), AscError::api("report segment download failed", 500));
    EXPECT_EQ(fetch_report_rows(*client, "re q", {}, std::nullopt).error(),
              AscError::invalid_input("invalid resource id 're q'"));
}

}  // namespace
}  // namespace vorlaquin::console_apple
