// A fake App Store Connect on 127.0.0.1 and a client of it on a manual clock, with the P-256 test
// keys of the HTTP kit.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::console_apple::testing {

inline std::string key_file(const std::string& name) {
    return testkit::read_source_file("libs/netkit/tests/data/" + name);
}

inline constexpr const char* kIssuer = "57246542-96fe-1a63-e053-0824d011072a";
inline constexpr const char* kKeyId = "ABC123DEF4";

inline AscClientOptions test_options(std::shared_ptr<ManualClock> clock) {
    AscClientOptions options;
    options.clock = std::move(clock);
    options.proxy = netkit::ProxySetting::off();  // the machine's proxies never see test traffic
    return options;
}

struct FakeAsc : ::testing::Test {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<const AscClient> client = build();

    std::shared_ptr<const AscClient> build() {
        auto built = build_asc_client(kIssuer, kKeyId, key_file("p256_pkcs8.pem"),
                                      server.base_url(), test_options(clock));
        if (!built) throw std::runtime_error(display_asc_error(built.error()));
        return *built;
    }

    // "/v1/..." as the fake server sees the path.
    void answer(std::string_view method, std::string_view path, std::string body,
                unsigned status = 200) {
        server.enqueue(method, path, testkit::fake_json(std::move(body), status));
    }
};

}  // namespace vorlaquin::console_apple::testing
