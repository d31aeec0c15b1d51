#include "vorlaquin/console-google/reports.hpp"

#include <gtest/gtest.h>

#include "play_fake.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;
using testkit::fake_json;
using testkit::fake_text;
using testkit::FakeResponse;
using namespace std::chrono_literals;

Day day_of(int y, unsigned m, unsigned d) {
    return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m},
                                       std::chrono::day{d}};
}

// A storage client pointed at a fake Cloud Storage and token server on 127.0.0.1.
struct StorageFake {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<PlayStorageClient> client;

    StorageFake() {
        server.set_default("POST", "/token",
                           fake_json(R"({"access_token":"tok-1","expires_in":3600})"));
        PlayConfig config = play_storage_config();
        config.api_base = server.base_url() + "/";
        config.token_url = server.base_url() + "/token";
        config.timeout = 20s;
        config.clock = clock;
        auto key = parse_service_account_key(testing::key_text());
        if (!key) throw std::runtime_error(display_play_error(key.error()));
        auto built = new_play_storage_client(*key, config);
        if (!built) throw std::runtime_error(display_play_error(built.error()));
        client = std::make_unique<PlayStorageClient>(std::move(*built));
    }

    static std::string object_path(const std::string& object) {
        std::string escaped;
        for (char c : object) escaped += c == '/' ? std::string("%2F") : std::string(1, c);
        return "/storage/v1/b/pubsite_prod_rev_0123/o/" + escaped;
    }
    std::size_t token_calls() const { return server.requests_to("/token").size(); }
};

TEST(ReportBucket, ReadsWhatUsersPasteAndRefusesOtherNames) {
    const std::string longest = "pubsite_prod_" + std::string(40, 'a');
    const struct {
        std::string text;
        std::optional<std::string> want;
    } cases[] = {
        {"gs://pubsite_prod_rev_0123/stats/", "pubsite_prod_rev_0123"},
        {"pubsite_prod_rev_0123/", "pubsite_prod_rev_0123"},
        {" gs://gs://pubsite_prod_rev_0123 ", "pubsite_prod_rev_0123"},
        {longest, longest},
        {longest + "a", std::nullopt},  // 54 characters
        {"pubsite_prod_", std::nullopt},
        {"pubsite-prod-rev-1", std::nullopt},
        {"pubsite_prod_rev-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_report_bucket(c.text), c.want) << c.text;

    EXPECT_EQ(rev_bucket_alternative("pubsite_prod_0123"), "pubsite_prod_rev_0123");
    EXPECT_EQ(rev_bucket_alternative("pubsite_prod_rev_0123"), std::nullopt);
    EXPECT_EQ(rev_bucket_alternative("bucket"), std::nullopt);
}

TEST(ReportObjects, NameTheMonthAndKindAndTheDownloadKeepsTheObjectInOneSegment) {
    EXPECT_EQ(country_report_object("com.example.app", 2024, 3),
              "stats/store_performance/store_performance_com.example.app_202403_country.csv");
    EXPECT_EQ(
        traffic_report_object("com.example.app", 987, 11),
        "stats/store_performance/store_performance_com.example.app_098711_traffic_source.csv");
    EXPECT_EQ(report_media_url("https://storage.googleapis.com/", "pubsite_prod_1", "stats/a b.csv")
                  .value(),
              "https://storage.googleapis.com/storage/v1/b/pubsite_prod_1/o/stats%2Fa%20b.csv"
              "?alt=media");
    auto bad = report_media_url("mailto:a@b.test", "pubsite_prod_1", "x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), PlayError::of(K::InvalidInput, "bad storage base"));
}

TEST(ReportText, DecodesByItsByteOrderMark) {
    const std::string text = "Date,ä\n";
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (char16_t unit : u"Date,ä\n") {
        if (unit == 0) break;
        little += static_cast<char>(unit & 0xFF);
        little += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit & 0xFF);
    }
    const struct {
        std::string bytes;
        Result<std::string, PlayError> want;
    } cases[] = {
        {little, text},
        {little + "x", text},  // an odd last byte is ignored
        {big, text},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + text, text},
        {text, text},
        {std::string("\xFF\xFE\x00\xD8", 4),
         unexpected(PlayError::of(K::Unexpected, "report is not valid UTF-16"))},
        {std::string("\xFE\xFF\xDC\x00", 4),
         unexpected(PlayError::of(K::Unexpected, "report is not valid UTF-16"))},
        {"Date\xC3", unexpected(PlayError::of(K::Unexpected, "report is not UTF-8"))},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_report_text(c.bytes), c.want) << c.bytes;
}

TEST(ReportLines, SplitAtUnquotedCommasAndCountLeniently) {
    EXPECT_EQ(split_csv_line(R"( a ,"b, ""c""" , ,"")"),
              (std::vector<std::string>{"a", R"(b, "c")", "", ""}));
    EXPECT_EQ(split_csv_line(""), (std::vector<std::string>{""}));
    const struct {
        std::string cell;
        std::uint64_t want;
    } counts[] = {{"1,234", 1234}, {"12.5", 13},    {"12.4", 12},          {"-3", 0}, {"n/a", 0},
                  {"", 0},         {"1 000", 1000}, {"1e400", UINT64_MAX}, {"+7", 7}, {"inf", 0}};
    for (const auto& c : counts) EXPECT_EQ(parse_report_count(c.cell), c.want) << c.cell;
}

TEST(CountryReport, ReadsTheColumnsByNameAndKeepsOnlyTwoLetterCountries) {
    const std::string text =
        "\r\nDate,Package Name,Country,Store listing acquisitions,Store listing visitors\r\n"
        "2024-03-01,com.a,US,\"1,234\",12.5\n"
        "\n"
        "2024-03-01,com.a,us,1,2\n"
        "2024-03-02,com.a, Us ,1,2\n"
        "2024-03-02,com.a,USA,1,2\n"
        "2024-03-02,com.a,1A,1,2\n"
        "2024-03-02,com.a,,1,2\n"
        "03/02/2024,com.a,us,1,2\n"
        "2024-03-03,com.a,us,1\n";
    const auto rows = parse_country_report(text);
    const std::vector<PlayCountryRow> want = {
        {day_of(2024, 3, 1), "us", 13, 1234}, {day_of(2024, 3, 1), "us", 2, 1},
        {day_of(2024, 3, 2), "us", 2, 1},     {day_of(2024, 3, 2), "", 2, 1},
        {day_of(2024, 3, 2), "", 2, 1},       {day_of(2024, 3, 2), "", 2, 1},
    };
    EXPECT_EQ(rows, want);
    EXPECT_TRUE(
        parse_country_report("Date,Country,Store listing acquisitions\n2024-03-01,us,1\n").empty());
    EXPECT_TRUE(parse_country_report("\n \n").empty());
}

TEST(TrafficReport, MergesLinesOfOneDaySourceAndTermInSortOrder) {
    const std::string long_term(201, 'x');
    const std::string text =
        "\xEF\xBB\xBF"
        "Date,Package name,Traffic source,Search term,Store listing visitors,Store listing "
        "acquisitions\n"
        "2024-03-02,com.a,Google Play search,  Photo   Editor ,10,1\n"
        "2024-03-02,com.a,Google Play search,photo editor,5,2\n"
        "2024-03-02,com.a,Google Play search,Other,1,1\n"
        "2024-03-02,com.a,Google Play search," +
        long_term +
        ",1,1\n"
        "2024-03-02,com.a,Google Play explore,photo editor,7,0\n"
        "2024-03-01,com.a,Google Ads,,3,3\n"
        "2024-03-01,com.a,Third-party referrals,,4,4\n"
        "2024-03-01,com.a,Google Play search,Äpfel,2,2\n"
        "2024-03-01,com.a,Google Play search,apfel,1,1\n"
        "bad date,com.a,Google Play search,x,1,1\n"
        "2024-03-01,com.a,Google Play search\n";
    using S = PlayTrafficSource;
    const std::vector<PlayTrafficRow> want = {
        {day_of(2024, 3, 1), S::search, "apfel", 1, 1},
        {day_of(2024, 3, 1), S::search, "äpfel", 2, 2},
        {day_of(2024, 3, 1), S::web_referrer, std::nullopt, 4, 4},
        {day_of(2024, 3, 1), S::other, std::nullopt, 3, 3},
        {day_of(2024, 3, 2), S::search, std::nullopt, 2, 2},
        {day_of(2024, 3, 2), S::search, "photo editor", 15, 3},
        {day_of(2024, 3, 2), S::browse, std::nullopt, 7, 0},
    };
    EXPECT_EQ(parse_traffic_report(text), want);
    EXPECT_TRUE(parse_traffic_report("Date,Traffic source,Store listing visitors\n").empty());
}

TEST(TrafficReport, SourcesAreClassifiedByTheFirstMatchingWord) {
    using S = PlayTrafficSource;
    const struct {
        std::string cell;
        S want;
    } cases[] = {{"Google Ads", S::other},
                 {"Search ads", S::other},
                 {"Google Play search", S::search},
                 {"Google Play explore", S::browse},
                 {"Third-party referrals", S::web_referrer},
                 {"Referral", S::web_referrer},
                 {"", S::other},
                 {"Unknown", S::other}};
    for (const auto& c : cases) EXPECT_EQ(classify_traffic_source(c.cell), c.want) << c.cell;
}

TEST(ReportBucketRequests, ListingReadsNamesAndMissingThingsAreNoErrors) {
    StorageFake fake;
    const std::string listing = "/storage/v1/b/pubsite_prod_rev_0123/o";
    fake.server.enqueue("GET", listing,
                        fake_json(R"({"items":[{"name":"stats/a.csv"},{"size":1},{"name":"b"}]})"));
    fake.server.enqueue("GET", listing, fake_json("{}"));
    fake.server.enqueue("GET", listing, fake_text(404, "no bucket"));
    fake.server.enqueue("GET", listing, fake_json("[1]"));

    auto named = list_report_objects(*fake.client, " gs://pubsite_prod_rev_0123/ ", "com.a.b");
    ASSERT_TRUE(named) << display_play_error(named.error());
    EXPECT_EQ(*named, (std::vector<std::string>{"stats/a.csv", "b"}));
    EXPECT_EQ(fake.server.requests_to(listing).at(0).query(),
              "prefix=stats%2Fstore_performance%2Fstore_performance_com.a.b_&maxResults=500&"
              "fields=items%28name%29");
    EXPECT_EQ(fake.server.requests_to(listing).at(0).header("authorization"), "Bearer tok-1");
    EXPECT_EQ(list_report_objects(*fake.client, "pubsite_prod_rev_0123", "com.a.b").value(),
              std::vector<std::string>{});
    EXPECT_EQ(list_report_objects(*fake.client, "pubsite_prod_rev_0123", "com.a.b").value(),
              std::nullopt);
    EXPECT_EQ(list_report_objects(*fake.client, "pubsite_prod_rev_0123", "com.a.b").error().kind,
              K::Unexpected);

    const std::size_t sent = fake.server.request_count();
    EXPECT_EQ(list_report_objects(*fake.client, "bucket", "com.a.b").error(),
              PlayError::of(K::InvalidInput, "not a Play Console reports bucket"));
    EXPECT_EQ(list_report_objects(*fake.client, "pubsite_prod_1", "example").error(),
              PlayError::of(K::InvalidInput, "invalid package name 'example'"));
    EXPECT_EQ(fake.server.request_count(), sent);
}

TEST(ReportBucketRequests, DownloadRetriesOnceAfter401AndStopsPastTheSizeLimit) {
    StorageFake fake;
    const std::string object = "stats/x.csv";
    const std::string path = StorageFake::object_path(object);
    fake.server.enqueue("GET", path, fake_text(401, "expired"));
    fake.server.enqueue("GET", path, fake_text(200, "a,b\n"));
    auto first = download_play_report(*fake.client, "pubsite_prod_rev_0123", object);
    ASSERT_TRUE(first) << display_play_error(first.error());
    EXPECT_EQ(*first, "a,b\n");
    EXPECT_EQ(fake.token_calls(), 2u);
    EXPECT_EQ(fake.server.requests_to(path).at(1).query(), "alt=media");

    fake.server.enqueue("GET", path, fake_text(404, "none"));
    EXPECT_EQ(download_play_report(*fake.client, "pubsite_prod_rev_0123", object).value(),
              std::nullopt);

    fake.server.enqueue("GET", path, fake_text(200, std::string(kMaxReportBytes, 'x')));
    auto exact = download_play_report(*fake.client, "pubsite_prod_rev_0123", object);
    ASSERT_TRUE(exact && *exact);
    EXPECT_EQ((*exact)->size(), kMaxReportBytes);

    fake.server.enqueue("GET", path, fake_text(200, std::string(kMaxReportBytes + 1, 'x')));
    EXPECT_EQ(download_play_report(*fake.client, "pubsite_prod_rev_0123", object).error(),
              PlayError::of(K::Unexpected, "report file is too large"));

    fake.server.enqueue("GET", path, fake_json(R"({"error":{"message":"no access"}})", 403));
    EXPECT_EQ(download_play_report(*fake.client, "pubsite_prod_rev_0123", object).error().kind,
              K::Forbidden);
}

TEST(ReportBucketRequests, AMonthOfUtf16TrafficIsFetchedAndParsed) {
    StorageFake fake;
    const std::u16string text =
        u"Date,Traffic source,Search term,Store listing visitors,Store listing acquisitions\r\n"
        u"2024-03-01,Google Play search,Café,3,1\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    fake.server.enqueue("GET", StorageFake::object_path(traffic_report_object("com.a.b", 2024, 3)),
                        FakeResponse{200, {{"Content-Type", "text/csv"}}, bytes});
    auto rows = fetch_traffic_report(*fake.client, "pubsite_prod_rev_0123", "com.a.b", 2024, 3);
    ASSERT_TRUE(rows) << display_play_error(rows.error());
    ASSERT_TRUE(*rows);
    EXPECT_EQ(**rows, (std::vector<PlayTrafficRow>{
                          {day_of(2024, 3, 1), PlayTrafficSource::search, "café", 3, 1}}));
    // The country report of that month does not exist.
    EXPECT_EQ(
        fetch_country_report(*fake.client, "pubsite_prod_rev_0123", "com.a.b", 2024, 3).value(),
        std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::console_google
