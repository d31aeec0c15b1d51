// The popularity connection commands through the command entry, over a popularity registry that
// the test stands in for.
#include <gtest/gtest.h>

#include "consoles_test_support.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

using Json = nlohmann::json;
using PopularityHealth = popularity::SourceHealth;

class ScriptedPopularitySource final : public popularity::PopularityProvider {
  public:
    explicit ScriptedPopularitySource(PopularityHealth health) : health_(std::move(health)) {}
    std::string_view source_name() const override { return "apple_ads"; }
    popularity::PopularitySource source() const override {
        return popularity::PopularitySource::apple_ads;
    }
    PopularityHealth status() const override { return {}; }
    PopularityHealth test() override { return health_; }
    Result<popularity::PopularityFetch, popularity::PopularityError> fetch(
        const popularity::PopularityQuery&) override {
        return unexpected(popularity::PopularityError{});
    }

  private:
    PopularityHealth health_;
};

const Json kAppleAdsCredentials = {{"source", "apple_ads"},
                                   {"clientId", "SEARCHADS.1"},
                                   {"teamId", "SEARCHADS.1"},
                                   {"keyId", "k1"},
                                   {"privateKeyPem", "-----BEGIN PRIVATE KEY-----"},
                                   {"orgId", "42"}};

Json popularity_connect_action(const Json& credentials) {
    return {{"type", "popularity.connect"},
            {"source", credentials["source"]},
            {"credentials", credentials}};
}

std::string popularity_error_text(const ApiStatus& status) {
    return status ? "<ok>" : status.error().code + ": " + status.error().message;
}

class PopularityConnectTest : public ConsolesFixture {
  protected:
    void extend(EngineConfig& config) override {
        config.popularity_loader = [this](Engine&) {
            ++reloads_;
            return ApiStatus{};
        };
        config.connection_workflows.build_popularity_provider =
            [this](Engine&, const PopularityCredentials& credentials)
            -> ApiResult<popularity::PopularityProviders> {
            built_.push_back(credentials);
            return popularity::PopularityProviders{
                std::make_shared<ScriptedPopularitySource>(health_)};
        };
        config.connection_workflows.fetch_project_popularity =
            [this](Engine&, std::string_view file, std::string_view content, Store store,
                   std::optional<std::int64_t> project, std::optional<std::string_view> country) {
                imports_.push_back(std::string(file) + "|" + std::string(content) + "|" +
                                   std::string(store_wire_name(store)) + "|" +
                                   (project ? "project" : "none") + "|" +
                                   std::string(country.value_or("-")));
                return ApiStatus{};
            };
    }

    std::optional<storage::PopularityAccountRow> apple_ads_account() {
        return db([](storage::Connection& conn) {
            return storage::read_popularity_account(conn, storage::PopularitySource::apple_ads);
        });
    }

    PopularityHealth health_{PopularityHealth::State::ok, "Org 42"};
    int reloads_ = 0;
    std::vector<PopularityCredentials> built_;
    std::vector<std::string> imports_;
};

TEST_F(PopularityConnectTest, ATestedSourceIsStoredUnderANewReferenceThatReplacesTheOldOne) {
    ASSERT_EQ(popularity_error_text(run(popularity_connect_action(kAppleAdsCredentials))), "<ok>");
    const auto first = apple_ads_account();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->label, "Org 42");
    EXPECT_EQ(first->identity, "Org 42");
    EXPECT_EQ(first->status, "ok");
    EXPECT_TRUE(first->keychain_ref.starts_with("popularity."));
    EXPECT_EQ(first->keychain_ref.size(), std::string("popularity.").size() + 24);
    const auto stored = wire::decode<PopularityCredentials>(
        wire::parse_value(*keys_->secret(first->keychain_ref)).value());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, built_.at(0));
    EXPECT_EQ(reloads_, 2);  // at start-up and after the connect

    // Connected again: the row points at a new secret and the old one goes, even when the
    // keychain refuses (then the warning says so).
    health_ = {PopularityHealth::State::untested, ""};
    ASSERT_TRUE(run(popularity_connect_action(kAppleAdsCredentials)));
    const auto second = apple_ads_account();
    EXPECT_NE(second->keychain_ref, first->keychain_ref);
    EXPECT_EQ(second->label, "AppleAds");
    EXPECT_EQ(second->identity, std::nullopt);
    EXPECT_EQ(second->status, "untested");
    EXPECT_EQ(keys_->keys(), std::set<std::string>{second->keychain_ref});

    keys_->fail_erases = true;
    testkit::LogCapture logs;
    ASSERT_TRUE(run(popularity_connect_action(kAppleAdsCredentials)));
    const auto warnings =
        logs.with_message("could not delete replaced popularity credentials from the keychain");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(*warnings[0].field("source"), "apple_ads");
    EXPECT_EQ(*warnings[0].field("keychain_ref"), second->keychain_ref);
}

TEST_F(PopularityConnectTest, ARefusedTestOrAFailedSaveLeavesThePreviousAccountInUse) {
    ASSERT_TRUE(run(popularity_connect_action(kAppleAdsCredentials)));
    const auto before = apple_ads_account();

    health_ = {PopularityHealth::State::refused, "authentication failed: invalid_client"};
    const auto refused = run(popularity_connect_action(kAppleAdsCredentials));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "popularity_error");
    EXPECT_EQ(refused.error().message, "authentication failed: invalid_client");
    EXPECT_EQ(refused.error().action, ErrorAction::replace_key);

    health_ = {PopularityHealth::State::ok, "Org 43"};
    execute_sql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON popularity_accounts BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END;");
    EXPECT_EQ(run(popularity_connect_action(kAppleAdsCredentials)).error().code, "conflict");

    EXPECT_EQ(apple_ads_account(), before);
    EXPECT_EQ(keys_->keys(), std::set<std::string>{before->keychain_ref});
}

TEST_F(PopularityConnectTest, SourcesAndCredentialsMustAgreeAndFilesAreOnlyImported) {
    Json mismatch = popularity_connect_action(kAppleAdsCredentials);
    mismatch["source"] = "google_ads_planner";
    EXPECT_EQ(popularity_error_text(run(mismatch)),
              "invalid_input: credentials are for a different source");

    const Json file = {{"source", "imported"},
                       {"fileName", "kw.csv"},
                       {"content", "a,1"},
                       {"store", nullptr},
                       {"country", "de"}};
    ASSERT_EQ(popularity_error_text(run(popularity_connect_action(file))), "<ok>");
    EXPECT_EQ(imports_, std::vector<std::string>{"kw.csv|a,1|apple|none|de"});
    EXPECT_TRUE(keys_->keys().empty());
    EXPECT_TRUE(built_.empty());
}

TEST_F(PopularityConnectTest, PlannerCredentialsFromTheSignInTakeItsTokens) {
    const Json planner = {{"source", "google_ads_planner"},
                          {"developerToken", "dev"},
                          {"customerId", "123-456-7890"},
                          {"refreshToken", ""},
                          {"oauthClientId", ""},
                          {"oauthClientSecret", ""},
                          {"loginCustomerId", nullptr},
                          {"fromSignIn", true}};
    EXPECT_EQ(popularity_error_text(run(popularity_connect_action(planner))),
              "invalid_input: Sign in with Google again.");

    engine_->google_sign_in.store_finished({"client-1", "secret-1", "https://t", "refresh-1"});
    ASSERT_EQ(popularity_error_text(run(popularity_connect_action(planner))), "<ok>");
    const auto& used = std::get<GoogleAdsPlannerCredentials>(built_.at(0).value);
    EXPECT_EQ(used.refresh_token.expose(), "refresh-1");
    EXPECT_EQ(used.oauth_client_id, "client-1");
    EXPECT_EQ(used.oauth_client_secret.expose(), "secret-1");
    EXPECT_EQ(used.developer_token.expose(), "dev");
    EXPECT_FALSE(used.from_sign_in);
    EXPECT_FALSE(engine_->google_sign_in.finished());
}

class PopularityWithRegistryTest : public ConsolesFixture {};

TEST_F(PopularityWithRegistryTest, CommandsReachThePopularityRegistry) {
    const struct {
        Json action;
        std::string want;
    } cases[] = {
        {popularity_connect_action(kAppleAdsCredentials),
         "popularity_error: authentication failed: Apple Ads private key is not a valid P-256 PEM "
         "(expected EC PRIVATE KEY or PRIVATE KEY)"},
        {{{"type", "popularity.disconnect"}, {"source", "apple_ads"}}, "<ok>"},
        {popularity_connect_action({{"source", "imported"}, {"fileName", " "}, {"content", "b"}}),
         "invalid_input: import path must not be empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(popularity_error_text(run(c.action)), c.want);
    EXPECT_TRUE(keys_->keys().empty());
}

}  // namespace
}  // namespace vorlaquin::engine::testing
