#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "gzip_fixture.hpp"
#include "vorlaquin/console-apple/analytics.hpp"

namespace vorlaquin::console_apple {
namespace {

using testing::FakeAsc;
using testing::gzip_text;

Day segment_day(int y, unsigned m, unsigned d) {
    return Day(std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m),
                                           std::chrono::day(d)});
}

std::vector<AnalyticsRow> segment_engagement(std::string_view text) {
    AnalyticsTotals totals;
    add_engagement_rows(totals, parse_report_table(text));
    return rows_from_totals(totals);
}

TEST(ReportSegments, GzipWithByteOrderMarkCrlfAndMixedCaseTabHeaderIsRead) {
    const std::string body = gzip_text(
        "\xEF\xBB\xBF"
        "Date\tSource Type\tTerritory\tEvent\tCounts\r\n"
        "2024-03-15\tApp Store Search\tUS\tImpression\t7\r\n"
        "\r\n"
        "2024-03-15\tApp Store Search\tUS\tPage view\t2\r\n");
    auto text = decode_segment(body);
    ASSERT_TRUE(text) << display_asc_error(text.error());
    const auto rows = segment_engagement(*text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date, segment_day(2024, 3, 15));
    EXPECT_EQ(rows[0].source, TrafficSource::Search);
    EXPECT_EQ(rows[0].territory, "us");
    EXPECT_EQ(rows[0].impressions, 7u);
    EXPECT_EQ(rows[0].page_views, 2u);
}

TEST(ReportSegments, FieldRulesKeepOrDropRows) {
    struct Case {
        const char* line;  // date,source type,territory,event,counts
        bool kept;
        std::uint64_t impressions;
        const char* territory;
    };
    const Case cases[] = {
        {R"(2024-03-15,x,US,Impression,"1,234")", true, 1234, "us"},
        {"03/15/2024,x, US ,impression,+5", true, 5, "us"},
        {"15.03.2024,x,us,impression,5", false, 0, ""},
        {"2024-03-15,x,us,impression,-5", false, 0, ""},
        {"2024-03-15,x,us,impression,5 000", false, 0, ""},
        {"2024-03-15,x,us,impression,", false, 0, ""},
        {"2024-03-15,x,us,impression,+", false, 0, ""},
        {"2024-03-15,x,us,impression,18446744073709551616", false, 0, ""},
        {"2024-03-15,x,USA,impression,3", true, 3, "USA"},
        {"2024-03-15,x,U1,impression,3", true, 3, "U1"},
        {"2024-03-15,x,us,Impressions,3", false, 0, ""},
    };
    for (const auto& c : cases) {
        const auto rows =
            segment_engagement(std::string("Date,Source Type,Territory,Event,Counts\n") + c.line);
        SCOPED_TRACE(c.line);
        ASSERT_EQ(rows.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        EXPECT_EQ(rows[0].date, segment_day(2024, 3, 15));
        EXPECT_EQ(rows[0].impressions, c.impressions);
        EXPECT_EQ(rows[0].territory, c.territory);
    }
}

TEST(ReportSegments, RowsComeByDaySourceThenTerritoryAndKeysSum) {
    AnalyticsTotals totals;
    add_engagement_rows(totals, parse_report_table("date,source type,territory,event,counts\n"
                                                   "2024-03-02,Other thing,us,impression,1\n"
                                                   "2024-03-02,App Referrer,us,impression,1\n"
                                                   "2024-03-02,Web Referrer,us,impression,1\n"
                                                   "2024-03-02,app store browse,us,impression,1\n"
                                                   "2024-03-02,APP STORE SEARCH,us,impression,1\n"
                                                   "2024-03-02,App Store Search,de,impression,4\n"
                                                   "2024-03-01,,us,impression,1\n"));
    const auto download_rows = parse_report_table(
        "date,source type,territory,download type,counts\n"
        "2024-03-02,App Store Search,de,Redownload,2\n"
        "2024-03-02,App Store Search,de,First-time download,3\n"
        "2024-03-02,App Store Search,de,Restore,9\n");
    add_download_rows(totals, download_rows);
    add_engagement_rows(totals, parse_report_table("date,territory,event,counts\n"
                                                   "2024-03-02,zz,impression,1\n"
                                                   "2024-03-02,zz,impression,2\n"));
    const auto rows = rows_from_totals(totals);
    std::vector<std::string> order;
    for (const auto& row : rows) {
        order.push_back(format_day(row.date) + " " + std::string(traffic_source_name(row.source)) +
                        " " + row.territory);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"2024-03-01 other us", "2024-03-02 search de",
                                        "2024-03-02 search us", "2024-03-02 browse us",
                                        "2024-03-02 web_referrer us", "2024-03-02 app_referrer us",
                                        "2024-03-02 other us", "2024-03-02 other zz"}));
    EXPECT_EQ(rows[1].impressions, 4u);
    EXPECT_EQ(rows[1].downloads, 5u);
    EXPECT_EQ(rows[7].impressions, 3u);
    EXPECT_TRUE(parse_report_table(" \r\n\t\n").empty());
    EXPECT_TRUE(parse_report_table("date,counts\r\n").empty());
}

TEST(ReportSegments, ASegmentAddedInBatchesSumsLikeOneTable) {
    std::string text = "date,source type,territory,event,counts\n";
    for (int i = 0; i < 10'000; ++i) {
        text += i % 2 ? "2024-03-01,App Store Browse,us,impression,1\n"
                      : "2024-03-01,App Store Browse,us,page view,2\n";
    }
    AnalyticsTotals batched;
    add_segment_rows(batched, text, ReportCategory::Engagement);
    EXPECT_EQ(rows_from_totals(batched), segment_engagement(text));
    ASSERT_EQ(batched.size(), 1u);
    EXPECT_EQ(batched.begin()->second.impressions, 5'000u);
    EXPECT_EQ(batched.begin()->second.page_views, 10'000u);
    AnalyticsTotals downloads;
    add_segment_rows(downloads, "date,download type,counts\n2024-03-01,Redownload,4\n",
                     ReportCategory::Commerce);
    EXPECT_EQ(downloads.begin()->second.downloads, 4u);
}

TEST(ReportSegments, BodiesThatAreNotTextOrBrokenGzipFail) {
    auto not_text = decode_segment(
        "\xff\xfe"
        "abc");
    ASSERT_FALSE(not_text);
    EXPECT_EQ(not_text.error(), AscError::unexpected_response("report segment is not UTF-8"));
    std::string broken = gzip_text("date,counts\n2024-01-01,1\n");
    broken.resize(broken.size() / 2);
    auto cut = decode_segment(broken);
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().text.starts_with("cannot unpack report segment: ")) << cut.error().text;
    auto bad_utf8 = decode_segment(gzip_text("\xff\xff"));
    ASSERT_FALSE(bad_utf8);
    EXPECT_EQ(bad_utf8.error().text,
              "cannot unpack report segment: stream did not contain valid UTF-8");
    EXPECT_EQ(decode_segment("").value(), "");
}

TEST(ReportSegments, UnpackingPastHalfAGibibyteIsTooLargeNotACutTable) {
    const std::string mebibyte(1 << 20, '\n');
    auto over = decode_segment(gzip_text(mebibyte + "\n", 512));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), AscError::unexpected_response("report segment is too large"));
}

struct SegmentDownload : FakeAsc {
    Result<void, AscError> read(const std::string& url, AnalyticsTotals& totals) {
        return read_segment(*client, url, ReportCategory::Engagement, totals);
    }
};

TEST_F(SegmentDownload, LoopbackHttpIsReadWithoutCredentials) {
    server.enqueue(
        "GET", "/seg/1",
        testkit::fake_text(200, gzip_text("date,event,counts\n2024-01-02,impression,3\n"),
                           "application/octet-stream"));
    server.enqueue("GET", "/seg/2",
                   testkit::fake_text(200, "date,event,counts\n2024-01-02,impression,4\n"));
    AnalyticsTotals totals;
    ASSERT_TRUE(read(server.base_url() + "/seg/1", totals));
    const std::string localhost = "http://localhost:" + std::to_string(server.port()) + "/seg/2";
    auto second = read(localhost, totals);
    ASSERT_TRUE(second) << display_asc_error(second.error());
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals.begin()->second.impressions, 7u);
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.header("Authorization"));
    }
}

TEST_F(SegmentDownload, OtherSchemesHostsAndUserNamesAreRefused) {
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        AscError error;
    };
    const Case cases[] = {
        {"http://example.com/seg", AscError::of(AscError::Kind::RefusedHost, "example.com")},
        {"ftp://127.0.0.1:" + port + "/seg",
         AscError::of(AscError::Kind::RefusedHost, "127.0.0.1")},
        {"https://user@example.com/seg", AscError::of(AscError::Kind::RefusedHost, "example.com")},
        {"http://user:pw@127.0.0.1:" + port + "/seg",
         AscError::of(AscError::Kind::RefusedHost, "127.0.0.1")},
        {"not a url", AscError::invalid_input("bad segment url: ")},
    };
    for (const auto& c : cases) {
        AnalyticsTotals totals;
        auto read_result = read(c.url, totals);
        ASSERT_FALSE(read_result) << c.url;
        EXPECT_EQ(read_result.error().kind, c.error.kind) << c.url;
        EXPECT_TRUE(read_result.error().text.starts_with(c.error.text)) << read_result.error().text;
    }
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(SegmentDownload, SixtyFourMebibytesPassAndOneByteMoreIsTooLarge) {
    const std::string limit(kMaxSegmentBytes, '\n');
    server.enqueue("GET", "/seg/exact", testkit::fake_text(200, limit));
    server.enqueue("GET", "/seg/over", testkit::fake_text(200, limit + "\n"));
    server.enqueue("GET", "/seg/gone", testkit::fake_text(410, "gone"));
    AnalyticsTotals totals;
    auto exact = read(server.base_url() + "/seg/exact", totals);
    EXPECT_TRUE(exact) << display_asc_error(exact.error());
    auto over = read(server.base_url() + "/seg/over", totals);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), AscError::unexpected_response("report segment is too large"));
    auto gone = read(server.base_url() + "/seg/gone", totals);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), AscError::api("report segment download failed", 410));
}

}  // namespace
}  // namespace vorlaquin::console_apple
