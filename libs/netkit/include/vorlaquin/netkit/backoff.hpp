// Back-off for the API clients that send directly (developer consoles, Apple Ads, popularity):
// a resend loop for 429 and 502-504, a per-client RateGate that spaces requests and closes while
// the remaining quota is low, and the readers of the retry-after / ratelimit-* headers.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::netkit {

// A header's value (the first when repeated) read as seconds, fractions allowed ("1.5"). Values
// with characters outside printable ASCII and tab, HTTP dates, negative, non-finite or
// unrepresentable numbers read as absent.
std::optional<Duration> read_header_seconds(const HeaderList& headers, std::string_view name);
std::optional<Duration> retry_after(const HeaderList& headers);
// An optional "+" and decimal digits, at most 4294967295; anything else reads as absent.
std::optional<std::uint32_t> read_header_u32(const HeaderList& headers, std::string_view name);

struct BackoffPolicy {
    Duration initial_delay{1'000};
    Duration max_delay{30'000};
    Duration max_wait{60'000};
    std::uint32_t max_retries = 3;
    std::uint32_t min_remaining = 0;
};

// Sends with `send` (which builds a fresh request each time) until the status is not 429, 502,
// 503 or 504 or max_retries resends are used; waits Retry-After, else ratelimit-reset, else the
// doubling delay, each capped at max_wait. Gives the last response, or the first send failure
// unretried. Logs "retrying after backoff" at debug.
Result<HttpResponse, NetError> send_with_backoff(
    const BackoffPolicy& policy, const std::function<Result<HttpResponse, NetError>()>& send,
    Clock& clock);

// One per API client: its requests take turns, at least `spacing` apart.
class RateGate {
  public:
    explicit RateGate(Duration spacing) : spacing_(spacing) {}

    // Blocks until this caller's turn (callers are served one at a time, the lock held across
    // the wait), then books the next turn `spacing` later.
    void wait_turn(Clock& clock);
    // When ratelimit-remaining < min_remaining and ratelimit-reset is given, keeps the gate closed
    // until min(reset, max_wait) from now (never shortening an existing closure).
    void note_quota(const BackoffPolicy& policy, const HeaderList& headers, Clock& clock);

    std::optional<MonoTime> next_allowed() const;

  private:
    mutable std::mutex mutex_;
    std::optional<MonoTime> next_allowed_;
    Duration spacing_;
};

}  // namespace vorlaquin::netkit
