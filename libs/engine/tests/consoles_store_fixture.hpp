// The console connection fixture with the public store clients on a fake store of their own
// (App Store web pages and lookups, Google Play pages) and the Play reporting API on the fake Play
// console, so a test sees every request a console workflow makes.
#pragma once

#include "../../store-google/tests/play_fixture.hpp"
#include "consoles_test_support.hpp"
#include "vorlaquin/store-apple/client.hpp"

namespace vorlaquin::engine::testing {

inline const std::string kReportingPath = "/v1beta1/";

class ConsolesStoreFixture : public ConsolesFixture {
  protected:
    void extend(EngineConfig& config) override {
        auto http = store_google::testing::test_http_client(clock_);
        config.http = http;
        store_apple::AppStoreConfig apple;
        apple.search_base = store_.base_url() + "/search-host";
        apple.itunes_base = store_.base_url() + "/itunes-host";
        apple.web_base = store_.base_url() + "/web";
        config.app_store = std::make_shared<const store_apple::AppStoreClient>(
            store_apple::new_store_apple_client(http, apple));
        auto play = std::make_shared<store_google::PlayStoreConfig>();
        play->base_url = store_.base_url() + "/";
        play->use_rpc = false;
        config.play_store_settings = play;
        config.endpoints.play_reporting_url = play_.server.base_url() + kReportingPath;
    }

    // An App Store Connect key's account with its secret in the keychain.
    std::int64_t add_asc_account(const std::string& label, const std::string& keychain_ref) {
        const AppleSecret secret{kConsoleIssuer, kConsoleKeyId, console_asc_pem()};
        return add_account(Store::apple, label, kConsoleIssuer, keychain_ref,
                           write_apple_secret_json(secret));
    }

    testkit::FakeHttpServer store_;
};

}  // namespace vorlaquin::engine::testing
