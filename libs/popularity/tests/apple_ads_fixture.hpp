// A fake Apple (token endpoint and Apple Ads API) on 127.0.0.1 and a client pointed at it, on a
// ManualClock, for the Apple Ads tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/popularity/apple_ads.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::popularity {

inline constexpr std::string_view kTokenPath = "/auth/oauth2/token";
inline constexpr std::string_view kAccessToken = "apple-access-token-1";

inline std::string apple_test_key() {
    return testkit::read_source_file("libs/popularity/tests/data/p256_sec1.pem");
}

struct AppleAdsTest : ::testing::Test {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    AppleAdsConfig config() const {
        AppleAdsConfig c;
        c.client_id = "SEARCHADS.client";
        c.team_id = "SEARCHADS.team";
        c.key_id = "key-1";
        c.private_key_pem = apple_test_key();
        c.token_url = server.base_url() + std::string(kTokenPath);
        c.base_url = server.base_url() + "/v1//";
        return c;
    }

    netkit::HttpClient http() const {
        netkit::HttpClientConfig c;
        c.proxy = netkit::ProxySetting::off();
        c.request_timeout = std::chrono::milliseconds(5'000);
        return *netkit::build_http_client(c, clock);
    }

    std::shared_ptr<AppleAdsClient> make_client(AppleAdsConfig c) const {
        auto client = AppleAdsClient::create(std::move(c), http());
        EXPECT_TRUE(client) << display_popularity_error(client.error());
        return client ? *client : nullptr;
    }

    void serve_token() {
        server.set_default("POST", kTokenPath,
                           testkit::fake_json(R"({"access_token":")" + std::string(kAccessToken) +
                                              R"(","expires_in":3600})"));
    }

    static std::string api(std::string_view path) { return "/v1" + std::string(path); }

    nlohmann::json body_of(const testkit::RecordedRequest& request) const {
        return nlohmann::json::parse(request.body);
    }
};

}  // namespace vorlaquin::popularity
