#include "engine_fixture.hpp"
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
