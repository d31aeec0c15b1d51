#include "vorlaquin/netkit/net_error.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

using namespace std::chrono_literals;

TEST(NetError, DisplaysEachKind) {
    struct Case {
        NetError error;
        const char* text;
    } cases[] = {
        {NetError::blocked(429, 299900ms), "blocked by remote (HTTP 429); pause for 299s"},
        {NetError::http_status(503, "https://h.test/x"), "HTTP 503 from https://h.test/x"},
        {NetError::timeout("after 20 s"), "request timed out: after 20 s"},
        {NetError::transport("reset"), "transport error: reset"},
        {NetError::invalid_request("bad url"), "invalid request: bad url"},
        {NetError::config("bad proxy"), "http client configuration error: bad proxy"},
    };
    for (const auto& c : cases) EXPECT_EQ(display_net_error(c.error), c.text);
}

}  // namespace
}  // namespace vorlaquin::netkit
