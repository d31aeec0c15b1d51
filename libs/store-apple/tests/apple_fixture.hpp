// An App Store client whose three bases point at one fake server, on a ManualClock.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::store_apple::testing {

inline netkit::HttpClient test_http_client(std::shared_ptr<ManualClock> clock) {
    netkit::HttpClientConfig config;
    config.proxy = netkit::ProxySetting::off();
    auto built = netkit::build_http_client(config, std::move(clock));
    if (!built) throw std::runtime_error(netkit::display_net_error(built.error()));
    return *built;
}

struct AppleFixture : ::testing::Test {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    netkit::HttpClient http = test_http_client(clock);

    AppStoreConfig config() const {
        AppStoreConfig c;
        c.search_base = server.base_url() + "/search-host";
        c.itunes_base = server.base_url() + "/itunes-host";
        c.web_base = server.base_url() + "/web-host";
        return c;
    }
    AppStoreClient client = new_store_apple_client(http, config());
};

}  // namespace vorlaquin::store_apple::testing
