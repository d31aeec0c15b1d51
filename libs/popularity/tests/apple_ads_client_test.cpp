#include <thread>

#include "apple_ads_fixture.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/testkit/jwt.hpp"

namespace vorlaquin::popularity {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testkit::fake_json;
using Kind = PopularityError::Kind;

Result<nlohmann::json, PopularityError> get(AppleAdsClient& client, std::string_view path) {
    return client.send_ads_request(netkit::HttpMethod::Get, path, 7, nullptr, AdsDecode::lenient);
}

TEST_F(AppleAdsTest, TokenRequestCarriesASignedClientSecretAndServes3540Seconds) {
    serve_token();
    server.set_default("GET", api("/campaigns/1"), fake_json(R"({"data":{"id":1}})"));
    auto client = make_client(config());
    const UtcTime issued = clock->now();

    ASSERT_TRUE(get(*client, "/campaigns/1"));
    const auto tokens = server.requests_to(kTokenPath);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(tokens[0].header("authorization"));
    const auto form = netkit::form_decode_pairs(tokens[0].body);
    ASSERT_EQ(form.size(), 4u);
    EXPECT_EQ(form[0], (std::pair<std::string, std::string>{"grant_type", "client_credentials"}));
    EXPECT_EQ(form[1], (std::pair<std::string, std::string>{"client_id", "SEARCHADS.client"}));
    EXPECT_EQ(form[2].first, "client_secret");
    EXPECT_EQ(form[3], (std::pair<std::string, std::string>{"scope", "searchadsorg"}));

    const std::string& secret = form[2].second;
    EXPECT_TRUE(testkit::jwt_verifies(
        secret, testkit::read_source_file("libs/netkit/tests/data/p256_public.pem"),
        testkit::JwtAlg::ES256));
    const auto claims = nlohmann::json::parse(testkit::jwt_part(secret, 1));
    EXPECT_EQ(claims["iss"], "SEARCHADS.team");
    EXPECT_EQ(claims["sub"], "SEARCHADS.client");
    EXPECT_EQ(claims["aud"], "https://appleid.apple.com");
    EXPECT_EQ(claims["iat"].get<std::int64_t>(),
              std::chrono::floor<seconds>(issued).time_since_epoch().count());
    EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), 86'400);

    const auto api_request = server.requests_to(api("/campaigns/1")).at(0);
    EXPECT_EQ(api_request.header("authorization"), "Bearer " + std::string(kAccessToken));
    EXPECT_EQ(api_request.header("x-ap-context"), "adAccountId=7");

    // 3600 s of life serve 3540 s: the token is reused until then, and replaced after.
    clock->advance(seconds(3539));
    ASSERT_TRUE(get(*client, "/campaigns/1"));
    EXPECT_EQ(server.requests_to(kTokenPath).size(), 1u);
    clock->advance(seconds(1));
    ASSERT_TRUE(get(*client, "/campaigns/1"));
    EXPECT_EQ(server.requests_to(kTokenPath).size(), 2u);
}

TEST_F(AppleAdsTest, CredentialsGoOnlyToApplesHostsOrALocalPair) {
    struct Case {
        std::string token_url;
        std::string base_url;
        std::string error;  // empty: accepted
    };
    const std::string local = server.base_url();
    const std::vector<Case> cases = {
        {"https://evil.example/auth/oauth2/token", local + "/v1",
         "invalid input: Apple Ads token URL must be https on appleid.apple.com"},
        {std::string(kAppleAdsTokenUrl), local + "/v1",
         "invalid input: Apple Ads API URL must be https on api.searchads.apple.com"},
        {local + "/token", std::string(kAppleAdsApiBase),
         "invalid input: Apple Ads token URL must be https on appleid.apple.com"},
        {"http://appleid.apple.com/auth/oauth2/token", std::string(kAppleAdsApiBase),
         "invalid input: Apple Ads token URL must be https on appleid.apple.com"},
        {std::string(kAppleAdsTokenUrl), "https://api.searchads.apple.com.evil.example/v1",
         "invalid input: Apple Ads API URL must be https on api.searchads.apple.com"},
        {std::string(kAppleAdsTokenUrl), std::string(kAppleAdsApiBase), ""},
        {local + "/token", local + "/v1", ""},
    };
    for (const auto& c : cases) {
        AppleAdsConfig settings = config();
        settings.token_url = c.token_url;
        settings.base_url = c.base_url;
        auto client = AppleAdsClient::create(settings, http());
        EXPECT_EQ(client ? std::string() : display_popularity_error(client.error()), c.error)
            << c.token_url << " " << c.base_url;
    }
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(AppleAdsTest, ThrottledSendsBackOffThenGiveUp) {
    serve_token();
    auto client = make_client(config());
    for (int i = 0; i < 6; ++i) server.enqueue("GET", api("/acls"), fake_json("busy", 429));
    auto limited = client->list_ad_accounts();
    ASSERT_FALSE(limited);
    EXPECT_EQ(display_popularity_error(limited.error()), "rate limited (retry after None)");
    // 250 ms of spacing after the token request, then the doubling waits up to 16 s.
    EXPECT_EQ(clock->sleeps(), (std::vector<milliseconds>{milliseconds(250), seconds(2), seconds(4),
                                                          seconds(8), seconds(16), seconds(16)}));

    clock->clear_sleeps();
    for (int i = 0; i < 6; ++i) {
        server.enqueue("GET", api("/acls"), {429, {{"retry-after", "120"}}, "slow down"});
    }
    limited = client->list_ad_accounts();
    EXPECT_EQ(display_popularity_error(limited.error()), "rate limited (retry after Some(120s))");
    // The spacing after the last send, then five waits capped at 60 s.
    EXPECT_EQ(clock->sleeps(),
              (std::vector<milliseconds>{milliseconds(250), seconds(60), seconds(60), seconds(60),
                                         seconds(60), seconds(60)}));
    EXPECT_EQ(server.requests_to(api("/acls")).size(), 12u);
}

TEST_F(AppleAdsTest, A401FetchesOneNewTokenAndASecondOneFails) {
    serve_token();
    auto client = make_client(config());
    server.enqueue("GET", api("/acls"), fake_json("expired", 401));
    server.enqueue("GET", api("/acls"), fake_json(R"({"result":{"acls":[]}})"));
    EXPECT_EQ(client->list_ad_accounts(), std::vector<AdAccountAccess>{});
    EXPECT_EQ(server.requests_to(kTokenPath).size(), 2u);

    // The error body holds the token and the key: both are masked.
    server.enqueue("GET", api("/acls"), fake_json("expired", 401));
    server.enqueue(
        "GET", api("/acls"),
        fake_json("token " + std::string(kAccessToken) + " key " + apple_test_key(), 401));
    auto refused = client->list_ad_accounts();
    ASSERT_FALSE(refused);
    EXPECT_EQ(display_popularity_error(refused.error()),
              "authentication failed: Apple Ads rejected the token: token *** key ***");
    EXPECT_EQ(server.requests_to(kTokenPath).size(), 3u);
}

TEST_F(AppleAdsTest, ResponsesMapToErrorsWithCleanedBodies) {
    serve_token();
    auto client = make_client(config());
    struct Case {
        testkit::FakeResponse answer;
        std::string display;
    };
    const std::vector<Case> cases = {
        {fake_json("no role " + std::string(kAccessToken), 403),
         "forbidden: Apple Ads API role lacks access: no role ***"},
        {fake_json(std::string(500, 'x'), 500),
         "upstream error 500: " + std::string(300, 'x') + "\u2026"},
        {fake_json("nope", 501), "upstream error 501: nope"},
        {fake_json("not json"), "unexpected response: Apple Ads response: "},
        {fake_json(R"({"result":{"acls":[{"adAccount":{"id":"42"}}]}})"),
         "unexpected response: Apple Ads response: invalid type: string, expected u64"},
        {fake_json(R"({"acls":[]})"),
         "unexpected response: Apple Ads response: missing field `result`"},
        {fake_json(R"({"result":{"acls":[],"acls":[]}})"),
         "unexpected response: Apple Ads response: duplicate field `acls`"},
    };
    for (const auto& c : cases) {
        server.enqueue("GET", api("/acls"), c.answer);
        auto listed = client->list_ad_accounts();
        ASSERT_FALSE(listed) << c.display;
        EXPECT_TRUE(display_popularity_error(listed.error()).starts_with(c.display))
            << display_popularity_error(listed.error());
    }
    EXPECT_EQ(server.requests_to(api("/acls")).size(), cases.size());
}

TEST_F(AppleAdsTest, TokenEndpointFailures) {
    server.enqueue("POST", kTokenPath, fake_json(R"({"error":"invalid_client"})", 400));
    server.enqueue("POST", kTokenPath, fake_json(R"({"token_type":"Bearer"})"));
    server.enqueue("POST", kTokenPath, fake_json(R"({"access_token":"a","expires_in":-1})"));
    auto client = make_client(config());
    EXPECT_EQ(
        display_popularity_error(client->access_token().error()),
        R"(authentication failed: Apple rejected the API credentials (400): {"error":"invalid_client"})");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(client->access_token().error(),
                  PopularityError::unexpected_response("token response missing access_token"));
    }
}

TEST_F(AppleAdsTest, ConcurrentCallersShareOneTokenRequest) {
    serve_token();
    server.hold("POST", kTokenPath);
    auto client = make_client(config());
    std::thread first([&] { EXPECT_TRUE(client->access_token()); });
    ASSERT_TRUE(server.wait_for_requests(1, seconds(5)));
    std::thread second([&] { EXPECT_EQ(client->access_token(), std::string(kAccessToken)); });
    server.release("POST", kTokenPath);
    first.join();
    second.join();
    EXPECT_EQ(server.requests_to(kTokenPath).size(), 1u);
}

TEST_F(AppleAdsTest, AdAccountComesFromTheSettingsOrTheOnlyAccountListed) {
    serve_token();
    AppleAdsConfig configured = config();
    configured.account_id = 42;
    EXPECT_EQ(make_client(configured)->ad_account_id(), 42u);
    EXPECT_EQ(server.request_count(), 0u);

    auto client = make_client(config());
    server.enqueue("GET", api("/acls"), fake_json(R"({"result":{}})"));
    EXPECT_EQ(client->ad_account_id().error(),
              PopularityError::forbidden("the Apple Ads API user has no ad accounts"));

    server.enqueue("GET", api("/acls"), fake_json(R"({"result":{"acls":[
        {"adAccount":{"id":1,"name":"One"},"roles":["API Account Manager"]},
        {"adAccount":{"id":2,"orgId":9},"roles":[]}]}})"));
    EXPECT_EQ(display_popularity_error(client->ad_account_id().error()),
              "not configured: 2 Apple Ads ad accounts available; choose one in settings");

    server.enqueue("GET", api("/acls"),
                   fake_json(R"({"result":{"acls":[{"adAccount":{"id":42,"orgId":null}}]}})"));
    EXPECT_EQ(client->ad_account_id(), 42u);
    EXPECT_EQ(client->ad_account_id(), 42u);
    EXPECT_EQ(server.requests_to(api("/acls")).size(), 3u);
}

TEST_F(AppleAdsTest, PagedQueriesFollowTheTotalOrFullPages) {
    serve_token();
    AppleAdsConfig small = config();
    small.page_size = 2;
    auto client = make_client(small);
    const std::string path = api("/reports/apps/campaigns/query");
    auto page = [](int rows, std::string pagination) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < rows; ++i) list.push_back({{"n", i}});
        return fake_json(R"({"result":{"rows":)" + list.dump() + "}" + pagination + "}");
    };
    auto run = [&](const nlohmann::json& body) {
        std::size_t taken = 0;
        auto done = client->query_paged("/reports/apps/campaigns/query", body, 5,
                                        [&](const nlohmann::json&) -> Result<void, std::string> {
                                            ++taken;
                                            return {};
                                        });
        return done ? Result<std::size_t, PopularityError>(taken) : unexpected(done.error());
    };

    // With a total of 5: offsets 0, 2 and 4; the stale "pagination" member is replaced.
    for (int rows : {2, 2, 1})
        server.enqueue("POST", path, page(rows, R"(,"pagination":{"totalCount":5})"));
    EXPECT_EQ(run({{"pagination", "old"}, {"selector", 1}}), 5u);
    std::vector<nlohmann::json> sent;
    for (const auto& request : server.requests_to(path)) sent.push_back(body_of(request));
    ASSERT_EQ(sent.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i], (nlohmann::json{{"pagination", {{"offset", 2 * i}, {"pageSize", 2}}},
                                           {"selector", 1}}));
    }

    // Without a total, a full page asks for more and an empty page ends; a page with no rows
    // ends even when the total says more exist.
    server.enqueue("POST", path, page(2, ""));
    server.enqueue("POST", path, page(0, ""));
    EXPECT_EQ(run({}), 2u);
    server.enqueue("POST", path, fake_json(R"({"result":null,"pagination":{"totalCount":9}})"));
    EXPECT_EQ(run({}), 0u);
    EXPECT_EQ(server.requests_to(path).size(), 6u);

    // A failed second page fails the query.
    server.enqueue("POST", path, page(2, ""));
    server.enqueue("POST", path, fake_json("down", 500));
    EXPECT_EQ(run({}).error(), PopularityError::upstream(500, "down"));
    EXPECT_EQ(
        report_time_range(*parse_day("2025-03-07"), *parse_day("2025-06-05")),
        (nlohmann::json{{"start", "2025-03-07"}, {"end", "2025-06-05"}, {"timeZone", "ORTZ"}}));
}

TEST(AppleAdsConfigFromCredentials, TrimsAndReadsTheOrgId) {
    AppleAdsCredentialTexts texts{" SEARCHADS.c ", "\tteam ", " key ", " pem ", std::nullopt};
    auto built = apple_ads_config(texts, std::nullopt, std::nullopt);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->client_id, "SEARCHADS.c");
    EXPECT_EQ(built->team_id, "team");
    EXPECT_EQ(built->key_id, "key");
    EXPECT_EQ(built->private_key_pem, " pem ");
    EXPECT_EQ(built->token_url, kAppleAdsTokenUrl);
    EXPECT_EQ(built->base_url, kAppleAdsApiBase);
    EXPECT_EQ(built->account_id, std::nullopt);
    EXPECT_EQ(apple_ads_config(texts, "http://127.0.0.1:1/t", "http://127.0.0.1:1/v1")->token_url,
              "http://127.0.0.1:1/t");

    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> good = {
        {" 42 ", 42}, {"+7", 7}, {"  ", std::nullopt}, {"18446744073709551615", UINT64_MAX}};
    for (const auto& [text, id] : good) {
        texts.org_id = text;
        EXPECT_EQ(apple_ads_config(texts, std::nullopt, std::nullopt)->account_id, id) << text;
    }
    for (const char* bad : {"+", "-1", "4 2", "18446744073709551616", "12a", "++1"}) {
        texts.org_id = bad;
        EXPECT_EQ(apple_ads_config(texts, std::nullopt, std::nullopt).error(),
                  PopularityError::invalid_input("Apple Ads org id must be a number"))
            << bad;
    }
}

}  // namespace
}  // namespace vorlaquin::popularity
