#include <gtest/gtest.h>

#include "action_test_support.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"

namespace vorlaquin::engine {
namespace {

using testing::decoded;
using testing::error_of;
using testing::parse;
using wire::decode;
using wire::Value;

constexpr std::string_view kAppleAds =
    R"({"source":"apple_ads","clientId":"c","teamId":"t","keyId":"k","privateKeyPem":"PEM"})";

TEST(WirePopularityCredentials, TagAnywhereByNameOrIndex) {
    auto first = decoded<PopularityCredentials>(kAppleAds);
    auto last = decoded<PopularityCredentials>(
        R"({"clientId":"c","teamId":"t","keyId":"k","privateKeyPem":"PEM","orgId":null,"source":"apple_ads"})");
    EXPECT_EQ(first, last);
    ASSERT_EQ(first.source(), PopularitySource::apple_ads);
    const auto& apple = std::get<AppleAdsCredentials>(first.value);
    EXPECT_EQ(apple.private_key_pem.expose(), "PEM");
    EXPECT_EQ(apple.org_id, std::nullopt);

    auto planner = decoded<PopularityCredentials>(R"({"source":1,"customerId":"123"})");
    ASSERT_EQ(planner.source(), PopularitySource::google_ads_planner);
    const auto& p = std::get<GoogleAdsPlannerCredentials>(planner.value);
    EXPECT_EQ(p.customer_id, "123");
    EXPECT_TRUE(p.refresh_token.empty());
    EXPECT_FALSE(p.from_sign_in);
    EXPECT_EQ(p.login_customer_id, std::nullopt);

    auto file = decoded<PopularityCredentials>(
        R"({"source":"imported","fileName":"f.csv","content":"x","clientId":"ignored","store":{"google":null}})");
    EXPECT_EQ(std::get<ImportedPopularityFile>(file.value).store, Store::google);
    auto array = decoded<PopularityCredentials>(R"(["imported","f.csv","text"])");
    EXPECT_EQ(std::get<ImportedPopularityFile>(array.value).store, std::nullopt);
    EXPECT_EQ(decoded<PopularityCredentials>(R"(["apple_ads","c","t","k","PEM"])"), first);
}

TEST(WirePopularityCredentials, ErrorTexts) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"source":3})", "invalid value: integer, expected variant index 0 <= i < 3"},
        {R"({"source":-1})", "invalid type: integer, expected variant identifier"},
        {R"({"source":"Apple_Ads"})",
         "unknown variant, expected one of `apple_ads`, `google_ads_planner`, `imported`"},
        {R"(["apple_ads","a","b","c"])",
         "invalid length 3, expected struct variant PopularityCredentials::AppleAds with 5 "
         "elements"},
        {R"(["apple_ads","a","b","c","d","e","f"])",
         "invalid length 6, expected 5 elements in sequence"},
        {R"(["google_ads_planner"])",
         "invalid length 1, expected struct variant PopularityCredentials::GoogleAdsPlanner with "
         "7 elements"},
        {R"({"source":"apple_ads","source":"apple_ads"})", "duplicate field `source`"},
        {R"({"source":"apple_ads","teamId":"a","teamId":"a"})", "duplicate field `teamId`"},
        {R"({"clientId":"c"})", "missing field `source`"},
        {R"([])", "missing field `source`"},
        {R"({"source":"apple_ads","clientId":"c","teamId":"t","keyId":"k"})",
         "missing field `privateKeyPem`"},
        {R"({"source":"google_ads_planner","customerId":"1","fromSignIn":null})",
         "invalid type: null, expected a boolean"},
        {R"({"source":"imported","fileName":"f","content":"c","store":"amazon"})",
         "unknown variant, expected `apple` or `google`"},
        {R"("text")",
         "invalid type: string, expected internally tagged enum PopularityCredentials"},
        {R"(null)", "invalid type: null, expected internally tagged enum PopularityCredentials"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of<PopularityCredentials>(c.text), c.expected) << c.text;
    }
}

TEST(WireConsoleCredentials, FormsAndErrors) {
    auto google = decoded<ConsoleCredentials>(R"({"serviceAccountJson":"{}","store":"google"})");
    ASSERT_EQ(google.store(), Store::google);
    EXPECT_TRUE(std::get<GoogleServiceAccount>(google.value).package_names.empty());
    auto by_index = decoded<ConsoleCredentials>(R"([1,"{}",["a","a"]])");
    EXPECT_EQ(std::get<GoogleServiceAccount>(by_index.value).package_names,
              (std::vector<std::string>{"a", "a"}));
    auto apple = decoded<ConsoleCredentials>(
        R"({"store":"apple","keyId":"K","issuerId":"I","privateKeyPem":"P","label":null})");
    EXPECT_EQ(std::get<AppleConsoleKey>(apple.value).label, std::nullopt);

    EXPECT_EQ(error_of<ConsoleCredentials>(R"({"store":2})"),
              "invalid value: integer, expected variant index 0 <= i < 2");
    EXPECT_EQ(
        error_of<ConsoleCredentials>(R"(["apple","K","I"])"),
        "invalid length 2, expected struct variant ConsoleCredentials::Apple with 4 elements");
    EXPECT_EQ(error_of<ConsoleCredentials>(R"(["apple","K","I","P",null,1])"),
              "invalid length 5, expected 4 elements in sequence");
    EXPECT_EQ(error_of<ConsoleCredentials>(R"({"store":"google","serviceAccountJson":{}})"),
              "invalid type: map, expected a string");
    EXPECT_EQ(error_of<ConsoleCredentials>(
                  R"({"store":"google","serviceAccountJson":"x","packageNames":"p"})"),
              "invalid type: string, expected a sequence");
    // As a plain member value a store is a word, never an index.
    EXPECT_EQ(error_of<Store>("0"), "invalid type: integer `0`, expected string or map");
    EXPECT_EQ(decoded<Store>(R"({"google":{}})"), Store::google);
}

TEST(WireCredentials, NoErrorQuotesAMisplacedSecret) {
    const std::string secret = "-----BEGIN PRIVATE KEY-----s3cr3t";
    const std::string s = "\"" + secret + "\"";
    const std::string cases[] = {
        R"({"source":)" + s + "}",
        "[" + s + "]",
        R"({"source":"google_ads_planner","customerId":"1","fromSignIn":)" + s + "}",
        R"({"source":"imported","fileName":"f","content":"c","store":)" + s + "}",
        R"({"source":"imported","fileName":"f","content":"c","store":{)" + s + ":null}}",
        R"({"source":"apple_ads","clientId":[)" + s + "]}",
        R"({"source":"google_ads_planner","customerId":)" + s + R"(,"loginCustomerId":5})",
        R"({"store":"google","serviceAccountJson":"x","packageNames":)" + s + "}",
        R"({"store":"google","serviceAccountJson":"x","packageNames":[1,)" + s + "]}",
        R"({"store":)" + s + "}",
        R"({"store":"apple","keyId":"k","issuerId":"i","privateKeyPem":)" + s + R"(,"label":7})",
        s,
    };
    for (const auto& text : cases) {
        auto popularity = decode<PopularityCredentials>(parse(text));
        auto console = decode<ConsoleCredentials>(parse(text));
        ASSERT_TRUE(!popularity || !console) << text;
        if (!popularity) {
            EXPECT_EQ(popularity.error().message.find("s3cr3t"), std::string::npos)
                << popularity.error().message;
        }
        if (!console) {
            EXPECT_EQ(console.error().message.find("s3cr3t"), std::string::npos)
                << console.error().message;
        }
    }
}

TEST(WireCredentials, WritingMasksSecretsButTheStoredFormKeepsThem) {
    auto creds = decoded<PopularityCredentials>(kAppleAds);
    EXPECT_EQ(wire::to_text(write(creds)),
              R"({"source":"apple_ads","clientId":"c","teamId":"t","keyId":"k",)"
              R"("privateKeyPem":"***","orgId":null})");
    const std::string stored = credentials_secret_text(creds);
    EXPECT_NE(stored.find("\"privateKeyPem\":\"PEM\""), std::string::npos);
    EXPECT_EQ(decoded<PopularityCredentials>(stored), creds);

    auto console = decoded<ConsoleCredentials>(R"({"store":"google","serviceAccountJson":"SA"})");
    EXPECT_EQ(decoded<ConsoleCredentials>(credentials_secret_text(console)), console);
    EXPECT_EQ(wire::to_text(write(console)).find("SA"), std::string::npos);
    EXPECT_EQ(popularity_credentials_field(PopularitySource::google_ads_planner, "fromSignIn"), 6u);
}

}  // namespace
}  // namespace vorlaquin::engine
