// A client on a ManualClock for tests that talk to a FakeHttpServer.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::netkit::testing {

struct TestClient {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    HttpClient client;

    explicit TestClient(HttpClientConfig config = quiet_config())
        : client(build(std::move(config), clock)) {}

    static HttpClientConfig quiet_config() {
        HttpClientConfig config;
        config.proxy = ProxySetting::off();  // the machine's proxies never see test traffic
        config.request_timeout = Duration{5'000};
        return config;
    }

  private:
    static HttpClient build(HttpClientConfig config, std::shared_ptr<ManualClock> clock) {
        auto built = build_http_client(std::move(config), clock);
        if (!built) throw std::runtime_error(display_net_error(built.error()));
        return *built;
    }
};

}  // namespace vorlaquin::netkit::testing
