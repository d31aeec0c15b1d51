// A Google Play client pointed at fake OAuth and Android Publisher servers on 127.0.0.1, with a
// ManualClock, and the service-account key files the tests read.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/console-google/client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::console_google::testing {

inline std::string fixture(const std::string& name) {
    return testkit::read_source_file("libs/console-google/tests/data/" + name);
}

inline constexpr const char* kClientEmail = "publisher@vq-test.iam.gserviceaccount.com";

// A valid key file; `change` edits its JSON first.
template <class F>
std::string key_text(F&& change) {
    nlohmann::json key = {
        {"type", "service_account"},
        {"project_id", "vq-test"},
        {"private_key_id", "abc123"},
        {"private_key", fixture("play_rsa_pkcs8.pem")},
        {"client_email", kClientEmail},
        {"client_id", "1"},
        {"token_uri", "https://evil.test/token"},
    };
    change(key);
    return key.dump();
}
inline std::string key_text() {
    return key_text([](nlohmann::json&) {});
}

inline const std::string kApiPath = "/androidpublisher/v3/";

// The path of an Android Publisher call below the API base, for scripting the server.
inline std::string api(const std::string& rest) {
    return kApiPath + rest;
}

struct PlayFake {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<PlayClient> client;

    PlayFake() {
        server.set_default("POST", "/token",
                           testkit::fake_json(R"({"access_token":"tok-1","expires_in":3600})"));
        PlayConfig config = play_publisher_config();
        config.api_base = server.base_url() + kApiPath;
        config.upload_base = server.base_url() + "/upload" + kApiPath;
        config.token_url = server.base_url() + "/token";
        config.timeout = std::chrono::seconds(5);
        config.clock = clock;
        auto key = parse_service_account_key(key_text());
        if (!key) throw std::runtime_error(display_play_error(key.error()));
        auto built = new_play_client(*key, config);
        if (!built) throw std::runtime_error(display_play_error(built.error()));
        client = std::make_unique<PlayClient>(std::move(*built));
    }

    // Requests that reached the API (token requests left out), as "METHOD target".
    std::vector<std::string> api_calls() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) {
            if (r.path() != "/token")
                out.push_back(r.method + " " + r.target.substr(kApiPath.size()));
        }
        return out;
    }
};

}  // namespace vorlaquin::console_google::testing
