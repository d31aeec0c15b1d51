#include "engine_fixture.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/popularity/apple_ads.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::engine::testing {
namespace {

using popularity::PopularityError;

class AppleAdsBuilderTest : public EngineFixture {
  protected:
    void configure(EngineConfig& config) override {
        config.endpoints.ads_token_url = token_url;
        config.endpoints.ads_base_url = "http://127.0.0.1:9/v1";
    }

    void connect(const std::string& stored) {
        ASSERT_TRUE(engine_->secrets->set("popularity.apple_ads", stored));
        db([&](storage::Connection& conn) {
            return storage::upsert_popularity_account(conn, storage::PopularitySource::apple_ads,
                                                      "Apple Ads", "popularity.apple_ads",
                                                      std::nullopt, clock_->now());
        });
    }

    static std::string credentials(std::optional<std::string> org_id) {
        const PopularityCredentials creds{AppleAdsCredentials{
            " SEARCHADS.client ", "team", "key",
            wire::SecretText(testkit::read_source_file("libs/popularity/tests/data/p256_sec1.pem")),
            std::move(org_id)}};
        return credentials_secret_text(creds);
    }

    std::string token_url = "http://127.0.0.1:9/auth/oauth2/token";
};

TEST_F(AppleAdsBuilderTest, BuildsTheConnectedSourcesClient) {
    EXPECT_EQ(apple_ads_client(*engine_), nullptr);

    connect(credentials(" 42 "));
    auto client = apple_ads_client(*engine_);
    ASSERT_TRUE(client) << client.error().message;
    ASSERT_NE(*client, nullptr);
    const auto& config = (*client)->config();
    EXPECT_EQ(config.client_id, "SEARCHADS.client");
    EXPECT_EQ(config.account_id, 42u);
    EXPECT_EQ(config.token_url, token_url);
    EXPECT_EQ(config.base_url, "http://127.0.0.1:9/v1");
    EXPECT_EQ((*apple_ads_client(*engine_, 7))->config().account_id, 7u);
}

TEST_F(AppleAdsBuilderTest, RefusesWhatCannotBecomeAClient) {
    const std::vector<std::pair<std::string, ApiError>> cases = {
        {credentials("4-2"), api_error_invalid_input("Apple Ads org id must be a number")},
        {"not json",
         api_error_invalid_input("The saved Apple Ads key can't be read. Reconnect Apple Ads.")},
        {R"({"source":"apple_ads","clientId":5})",
         api_error_invalid_input("The saved Apple Ads key can't be read. Reconnect Apple Ads.")},
        {R"({"source":"apple_ads","clientId":"c","teamId":"","keyId":"k","privateKeyPem":"p"})",
         api_error("popularity_error", "not configured: Apple Ads credentials missing: team_id")},
    };
    for (const auto& [stored, error] : cases) {
        connect(stored);
        auto client = apple_ads_client(*engine_);
        ASSERT_FALSE(client) << stored;
        EXPECT_EQ(client.error().code, error.code) << stored;
        EXPECT_EQ(client.error().message, error.message) << stored;
    }
}

class AppleAdsForeignEndpointTest : public AppleAdsBuilderTest {
    void configure(EngineConfig& config) override {
        config.endpoints.ads_token_url = "https://evil.example/auth/oauth2/token";
    }
};

TEST_F(AppleAdsForeignEndpointTest, AForeignTokenEndpointIsRefused) {
    connect(credentials(std::nullopt));
    auto client = apple_ads_client(*engine_);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().code, "invalid_input");
    EXPECT_EQ(client.error().message,
              "invalid input: Apple Ads token URL must be https on appleid.apple.com");
}

TEST(PopularityErrorToApi, MapsKindsToCodes) {
    const std::vector<std::pair<PopularityError, std::string>> cases = {
        {PopularityError::rate_limited(std::nullopt), "rate_limited"},
        {PopularityError::invalid_input("x"), "invalid_input"},
        {PopularityError::unsupported("x"), "unsupported"},
        {PopularityError::forbidden("x"), "popularity_error"},
        {PopularityError::upstream(500, "x"), "popularity_error"},
    };
    for (const auto& [error, code] : cases) {
        const ApiError api = popularity_error_to_api(error);
        EXPECT_EQ(api.code, code);
        EXPECT_EQ(api.message, popularity::display_popularity_error(error));
        EXPECT_FALSE(api.action);
    }
}

}  // namespace
}  // namespace vorlaquin::engine::testing

namespace vorlaquin::engine::testing {
namespace {

TEST(AdsErrorToApi, GivesTheUserASentenceAndOnlyTheKeyAnAction) {
    using popularity::PopularityError;
    const std::string key =
        "Apple Ads didn't accept the API key. Reconnect Apple Ads in Settings › Popularity.";
    const std::string role =
        "Your Apple Ads API user can't do this on the selected account. Reading needs a "
        "report-capable role; creating needs a Read & Write or manager role.";
    const std::string rate =
        "Apple Ads is limiting requests right now. Try again in a few minutes.";
    struct AdsErrorCase {
        PopularityError error;
        std::string message;
        bool replace_key;
    };
    const std::vector<AdsErrorCase> cases = {
        {PopularityError::not_configured("any"), key, true},
        {PopularityError::auth_failed("other"), key, true},
        {PopularityError::forbidden("x"), role, false},
        {PopularityError::rate_limited(std::nullopt), rate, false},
        {PopularityError::rate_limited(std::chrono::seconds(9)), rate, false},
        {PopularityError::upstream(422, "B"), "Apple Ads refused the request: B", false},
        {PopularityError::upstream(400, ""), "Apple Ads refused the request: ", false},
        {PopularityError::upstream(404, "B"), "Apple Ads: upstream error 404: B", false},
        {PopularityError::upstream(401, "B"), "Apple Ads: upstream error 401: B", false},
        {PopularityError::upstream(403, "B"), "Apple Ads: upstream error 403: B", false},
        {PopularityError::network("timeout"), "Apple Ads: network error: timeout", false},
        {PopularityError::unsupported("T"), "Apple Ads: unsupported: T", false},
        {PopularityError::invalid_input("I"), "Apple Ads: invalid input: I", false},
    };
    for (const auto& c : cases) {
        const ApiError api = ads_error_to_api(c.error);
        EXPECT_EQ(api.code, "popularity_error") << c.message;
        EXPECT_EQ(api.message, c.message);
        EXPECT_EQ(api.action,
                  c.replace_key ? std::optional(ErrorAction::replace_key) : std::nullopt);
        EXPECT_FALSE(api.details);
    }
    EXPECT_EQ(char_count(key), 82u);
    EXPECT_EQ(char_count(role), 146u);
    EXPECT_EQ(char_count(rate), 69u);
}

}  // namespace
}  // namespace vorlaquin::engine::testing
