#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/popularity/http.hpp"
#include "vorlaquin/popularity/phrases.hpp"
#include "vorlaquin/popularity/source.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::popularity {
namespace {

using Kind = PopularityError::Kind;
using State = SourceHealth::State;

TEST(VolumeToScore, FollowsTheLogScale) {
    const std::vector<std::pair<double, int>> cases = {
        {1, 4},      {9, 14},      {10, 15},      {99, 29},          {100, 29},
        {1'000, 43}, {10'000, 57}, {100'000, 71}, {1e6, 86},         {1e7, 100},
        {1e9, 100},  {0, 0},       {-5, 0},       {std::nan(""), 0}, {INFINITY, 0}};
    for (const auto& [volume, score] : cases) {
        EXPECT_EQ(volume_to_score(volume), score) << volume;
    }
}

TEST(CollapseWhitespace, IsThePhraseKey) {
    EXPECT_EQ(collapse_whitespace("  Photo\tEDITOR  "), "photo editor");
    EXPECT_EQ(collapse_whitespace(" \u3000 "), "");
    EXPECT_EQ(collapse_whitespace("\u00a0ΟΔΟΣ\u2003Χ"), "οδος χ");  // final sigma
}

TEST(UniqueQueryPhrases, KeepsTheFirstOfEachKeyAsWritten) {
    EXPECT_EQ(unique_query_phrases({"Photo Editor", " photo  editor ", "  ", "Video"}),
              (std::vector<std::string>{"Photo Editor", "Video"}));
}

TEST(UnreportedPhrases, MatchesByKey) {
    PopularityRow row;
    row.phrase = "photo editor";
    EXPECT_EQ(unreported_phrases({"Photo Editor", "video"}, {row}),
              (std::vector<std::string>{"video"}));
}

TEST(RowsForReportedPhrases, YieldsAskedPhrasesWithAReportedKey) {
    const UtcTime at{std::chrono::milliseconds(5)};
    const auto rows = rows_for_reported_phrases({"Photo  Editor", "video", "music"},
                                                {{"photo editor", {61.5, 62}}, {"music", {3, 3}}},
                                                "us", Store::apple, at);
    EXPECT_EQ(rows,
              (std::vector<PopularityRow>{
                  {"us", Store::apple, "Photo  Editor", 61.5, at, PopularitySource::apple_ads, 62},
                  {"us", Store::apple, "music", 3, at, PopularitySource::apple_ads, 3}}));
}

TEST(MaskSecrets, MasksSecretsLongerThanThreeBytes) {
    EXPECT_EQ(mask_secrets("abc abcd abcd x", {"abc", "abcd", ""}), "abc *** *** x");
    // Later secrets are looked for in the masked text.
    EXPECT_EQ(mask_secrets("token=secret1", {"secret1", "token=***"}), "***");
}

TEST(ClipText, CutsAtThreeHundredCharacters) {
    const std::string wide(300 * 2, 'x');
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "é";
    EXPECT_EQ(clip_text("  " + std::string(300, 'a') + "\n"), std::string(300, 'a'));
    EXPECT_EQ(clip_text(std::string(301, 'a')), std::string(300, 'a') + "…");
    EXPECT_EQ(clip_text(accents), accents);
    EXPECT_EQ(clip_text(accents + "é"), accents + "…");
}

TEST(GoogleErrorMessage, TakesTheErrorMessageOrTheBody) {
    EXPECT_EQ(google_error_message(R"({"error":{"message":"quota"}})"), "quota");
    EXPECT_EQ(google_error_message(R"({"error":"quota"})"), R"({"error":"quota"})");
    EXPECT_EQ(google_error_message(R"({"error":{"message":""}})"), "");
    EXPECT_EQ(google_error_message(" not json "), "not json");
    const std::string long_message(400, 'm');
    EXPECT_EQ(google_error_message(R"({"error":{"message":")" + long_message + R"("}})"),
              std::string(300, 'm') + "…");
    const std::string token_error = R"({"error":"invalid_grant","pad":")" + long_message + R"("})";
    EXPECT_EQ(google_error_message(token_error), token_error.substr(0, 300) + "…");
}

TEST(NormalizeCustomerId, TakesSpacesAndHyphensOnly) {
    EXPECT_EQ(normalize_customer_id("123 456 7890"), "1234567890");
    EXPECT_EQ(normalize_customer_id("123-456-7890"), "1234567890");
    for (const char* bad : {"123456789", "12345678901", "123\t456 7890", "12345x7890"}) {
        auto id = normalize_customer_id(bad);
        ASSERT_FALSE(id) << bad;
        EXPECT_EQ(display_popularity_error(id.error()),
                  "invalid input: Google Ads customer id must be 10 digits (e.g. 123-456-7890)");
    }
}

TEST(WithPagination, SetsPaginationOnObjectsOnly) {
    const nlohmann::json array = nlohmann::json::array({1, 2});
    EXPECT_EQ(with_pagination(array, 5, 10), array);
    const auto body = nlohmann::json::parse(R"({"a":1,"pagination":{"offset":0}})");
    EXPECT_EQ(with_pagination(body, 1000, 500).dump(),
              R"({"a":1,"pagination":{"offset":1000,"pageSize":500}})");
    EXPECT_EQ(body["pagination"]["offset"], 0);
}

TEST(PopularityError, DisplayTexts) {
    const std::vector<std::pair<PopularityError, std::string>> cases = {
        {PopularityError::rate_limited(std::nullopt), "rate limited (retry after None)"},
        {PopularityError::rate_limited(std::chrono::seconds(2)),
         "rate limited (retry after Some(2s))"},
        {PopularityError::rate_limited(std::chrono::milliseconds(1500)),
         "rate limited (retry after Some(1.5s))"},
        {PopularityError::rate_limited(std::chrono::milliseconds(250)),
         "rate limited (retry after Some(250ms))"},
        {PopularityError::upstream(503, "busy"), "upstream error 503: busy"},
        {PopularityError::not_configured("x"), "not configured: x"},
        {PopularityError::unsupported("x"), "unsupported: x"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(display_popularity_error(error), text);
    EXPECT_EQ(popularity_error_message(PopularityError::forbidden("bare")), "bare");
    EXPECT_EQ(popularity_error_message(PopularityError::network("timeout")),
              "network error: timeout");
}

TEST(PopularitySendError, KeepsOnlyTheClassOfTheFailure) {
    using netkit::NetError;
    NetError connect = NetError::transport("Failed to connect to host with secret");
    connect.cause = NetError::Cause::Connect;
    NetError decode = NetError::transport("bad gzip");
    decode.cause = NetError::Cause::Decode;
    EXPECT_EQ(popularity_send_error(NetError::timeout("after 60 s")).message, "timeout");
    EXPECT_EQ(popularity_send_error(connect).message, "connection failed");
    EXPECT_EQ(popularity_send_error(decode).message, "decode failed");
    EXPECT_EQ(popularity_send_error(NetError::transport("x")).message, "request failed");
    EXPECT_EQ(popularity_send_error(NetError::blocked(429, std::chrono::seconds(30))),
              PopularityError::rate_limited(std::chrono::seconds(30)));
}

TEST(RandomToken, IsUnpaddedBase64url) {
    EXPECT_EQ(random_token(48)->size(), 64u);
    EXPECT_EQ(random_token(16)->size(), 22u);
    EXPECT_EQ(random_token(0), "");
    EXPECT_EQ(random_token(300)->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(random_token(16), random_token(16));
}

TEST(QueryParam, ReadsTheFirstDecodedPair) {
    const std::string url = "http://127.0.0.1/?code=a%2Fb+c&&state=1&state=2&st%61te=3&flag";
    EXPECT_EQ(query_param(url, "code"), "a/b c");
    EXPECT_EQ(query_param(url, "state"), "1");
    EXPECT_EQ(query_param(url, "flag"), "");
    EXPECT_EQ(query_param(url, "error"), std::nullopt);
    EXPECT_EQ(query_param("http://127.0.0.1/cb?state", "state"), "");
    EXPECT_EQ(query_param("http://127.0.0.1/cb?code=%zz%4&x=1#code=2", "code"), "%zz%4");
    EXPECT_EQ(query_param("http://127.0.0.1/cb?code=a%FFb", "code"), "a\uFFFDb");
    EXPECT_EQ(query_param("http://127.0.0.1/cb#code=2", "code"), std::nullopt);
}

struct NamedSource final : PopularityProvider {
    NamedSource(PopularitySource s) : s(s) {}
    std::string_view source_name() const override { return popularity_source_name(s); }
    PopularitySource source() const override { return s; }
    SourceHealth status() const override { return {}; }
    SourceHealth test() override { return {}; }
    Result<PopularityFetch, PopularityError> fetch(const PopularityQuery&) override { return {}; }
    PopularitySource s;
};

TEST(ReplaceProvider, KeepsOneProviderPerSourceNewestLast) {
    auto apple = std::make_shared<NamedSource>(PopularitySource::apple_ads);
    auto old_import = std::make_shared<NamedSource>(PopularitySource::imported);
    auto google = std::make_shared<NamedSource>(PopularitySource::google_ads_planner);
    auto new_import = std::make_shared<NamedSource>(PopularitySource::imported);
    const PopularityProviders before = {apple, old_import, google};
    EXPECT_EQ(replace_provider({}, apple), PopularityProviders{apple});
    EXPECT_EQ(replace_provider(before, new_import),
              (PopularityProviders{apple, google, new_import}));
    EXPECT_EQ(before.size(), 3u);
}

TEST(SourceHealth, RecordsTestsAndFetches) {
    HealthCell cell;
    EXPECT_EQ(read_source_health(cell).state, State::untested);
    EXPECT_EQ(record_test_health(std::string("customer 1234567890"), cell),
              (SourceHealth{State::ok, "customer 1234567890"}));
    // Invalid input and unsupported fetches leave the health alone.
    (void)record_fetch_health(unexpected(PopularityError::unsupported("x")), "Source", cell);
    EXPECT_EQ(read_source_health(cell).state, State::ok);
    auto failed =
        record_fetch_health(unexpected(PopularityError::network("timeout")), "Source", cell);
    EXPECT_EQ(failed.error().message, "timeout");
    EXPECT_EQ(read_source_health(cell), (SourceHealth{State::failing, "network error: timeout"}));
    (void)record_fetch_health(PopularityFetch{}, "Source", cell);
    EXPECT_EQ(read_source_health(cell), (SourceHealth{State::ok, "Source"}));
    EXPECT_EQ(record_test_health(unexpected(PopularityError::invalid_input("x")), cell).state,
              State::failing);
    EXPECT_EQ(record_test_health(unexpected(PopularityError::auth_failed("x")), cell),
              (SourceHealth{State::refused, "authentication failed: x"}));
}

}  // namespace
}  // namespace vorlaquin::popularity

namespace vorlaquin::popularity {
namespace {

TEST(PopularitySendError, ARefusedConnectionIsAConnectionFailure) {
    // Bind and release a port so that nothing listens on it.
    std::uint16_t port = 0;
    {
        testkit::FakeHttpServer server;
        port = server.port();
    }
    auto client = popularity_http_client();
    auto sent = netkit::send_raw(
        client, netkit::RequestSpec("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_FALSE(sent);
    EXPECT_EQ(popularity_send_error(sent.error()), PopularityError::network("connection failed"));
}

}  // namespace
}  // namespace vorlaquin::popularity
