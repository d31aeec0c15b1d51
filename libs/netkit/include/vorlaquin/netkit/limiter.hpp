// The Limiter: spacing of requests per host key and per group of host keys, stretched by a shared
// slow-down multiplier when remotes throttle and relaxed after long runs of success. It belongs to
// the shared HttpClient; send_with_retries is its one user on the request path.
//
// Thread-safe: every operation takes one short mutex and never holds it across a wait or a request.
// Time comes from the client's Clock (monotonic), read once per operation before the lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::netkit {

struct HostPolicy {
    double jitter = 0.0;  // a fraction, clamped into 0..1; unused for groups
    Duration normal_interval{1'200};
    Duration fast_interval{850};
};

struct LimiterSettings {
    Duration escalation_window{10'000};
    double max_slowdown = 4.0;
    std::uint32_t recovery_successes = 300;
    bool fast = false;
};

class Limiter {
  public:
    Limiter(LimiterSettings settings, std::shared_ptr<Clock> clock);
    ~Limiter();
    Limiter(const Limiter&) = delete;
    Limiter& operator=(const Limiter&) = delete;

    // Registration (insert or replace); callers register before they send.
    void set_host_policy(std::string_view host_key, HostPolicy policy);
    void join_group(std::string_view host_key, std::string_view group);
    void set_group_policy(std::string_view group, HostPolicy policy);

    // Reserves the key's next slot at once and gives how long to wait before sending (zero when
    // the slot is free now). Keys without a policy are spaced 1.2 s (0.85 s when fast).
    Duration acquire(std::string_view host_key);
    // A response below 500 that was not a refusal arrived.
    void success();
    // A 403/429 arrived: raises the multiplier (at most once per escalation window) and gives
    // Blocked with the cool-down of 5, 15 or 30 minutes by throttles in a row, or the server's
    // delay when that is longer. Logs "remote is throttling".
    NetError throttled(std::uint16_t status, std::optional<Duration> server_delay);
    void count_refusal(std::string_view host_key);
    // Expected time per request for estimates: (0.85 s when fast, else 1.2 s) times the multiplier.
    Duration request_time() const;
    // The check speed: with `fast` set, keys are spaced by their fast intervals from now on.
    void set_fast(bool fast);

    double multiplier() const;
    struct HostCounts {
        std::uint64_t granted = 0;
        std::uint64_t refusals = 0;
    };
    HostCounts counts(std::string_view host_key) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace vorlaquin::netkit
