// The shared state behind an HttpClient handle. Private to the kit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "curl_handles.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/limiter.hpp"

namespace vorlaquin::netkit {

struct HttpClient::State {
    std::string user_agent;
    HeaderList default_headers;  // validated, one entry per name
    // nullopt: the environment's proxies; "": none; else the proxy URL for every request.
    std::optional<std::string> proxy;
    Duration request_timeout{};
    std::uint32_t max_redirects = 0;
    Duration connect_timeout{};
    Duration retry_base_delay{};
    Duration retry_max_delay{};
    std::uint32_t max_retries = 0;
    std::shared_ptr<Clock> clock;
    std::unique_ptr<Limiter> limiter;
    std::unique_ptr<detail::CurlShare> share;
    // Declared after `share`: its connections close before the share goes.
    std::unique_ptr<detail::ConnectionPool> connections =
        std::make_unique<detail::ConnectionPool>();
};

namespace detail {
bool is_header_name(std::string_view name);
bool is_header_value(std::string_view value);
}  // namespace detail

// Whether a failed attempt is worth another: time-outs, transport failures (a cancelled send
// aside) and 5xx statuses.
bool worth_retrying(const NetError& error);

// The wait before retry `attempt` (1 for the first): retry_base_delay * attempt^2, saturating,
// at most retry_max_delay.
Duration retry_delay(const HttpClient& client, std::uint32_t attempt);

}  // namespace vorlaquin::netkit
