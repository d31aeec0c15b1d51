// The Pacer: an adaptive spacer for hosts that are paced rather than limited (the Google Play
// client). It lets a few requests run at once, starts them at least one interval apart, widens the
// interval when the remote refuses requests and narrows it again after long runs of success.
// send_paced is the send that goes through a pacer.
//
// Thread-safe: one short mutex guards the state and is never held across a sleep, a wait for a
// slot or a request. Time comes from the shared Clock of the HttpClient (monotonic), so pacer slots
// live on the same time line as the Limiter's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::netkit {

struct PacerMode {
    std::uint64_t max_in_flight = 1;
    Duration base_interval{};
    Duration min_interval{};
};

struct PacerConfig {
    Duration refusal_window{};               // least time between two widenings of the interval
    PacerMode normal;                        // used while `fast` is clear
    PacerMode fast;                          // used while `fast` is set
    double max_slowdown = 1.0;               // cap: the mode's base interval times this
    std::uint32_t speedup_after = 0;         // successes in a row before halving, not slowed
    std::uint32_t speedup_after_slowed = 0;  // the same after a slow-down
};

class Pacer {
  public:
    Pacer(PacerConfig config, std::shared_ptr<Clock> clock);
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

    struct Acquired {
        enum class Kind { Slot, Busy, Wait };
        Kind kind = Kind::Slot;
        Duration wait{};  // Wait only
    };
    // Takes a slot when one is free and the interval since the last slot has passed; otherwise
    // says busy (every slot in flight) or how long to wait. Never blocks.
    Acquired try_acquire();
    // Blocks until a slot is taken (true) or `stop` is requested (false, nothing held). Waits for a
    // free slot on the pacer's wake-up signal and for the interval on the clock.
    bool acquire(std::stop_token stop = {});
    // Gives a slot back and wakes every task waiting for one.
    void release_slot();
    // A request succeeded: after a run of successes the interval is halved towards its target.
    void success();
    // The remote refused: widens the interval (at most once per refusal window).
    void slow_down();

    // The current least distance between two request starts.
    Duration interval() const;
    const PacerConfig& config() const { return config_; }
    const std::shared_ptr<Clock>& shared_clock() const { return clock_; }
    // Switches the speed. A change restarts the pacing at the new mode's base interval (while
    // widened after a refusal: the larger of that base and the current interval, capped at the
    // base times the widening cap), restarts the count of successes and wakes the waiting tasks.
    // The same speed again changes nothing.
    void set_fast(bool fast);

    struct Counts {
        std::uint64_t in_flight = 0;
        std::uint64_t granted = 0;
        std::uint64_t refusals = 0;
        std::uint32_t streak = 0;
        bool slowed = false;
    };
    Counts counts() const;

  private:
    const PacerMode& mode() const { return fast_ ? config_.fast : config_.normal; }
    Acquired try_acquire_locked(MonoTime now);

    PacerConfig config_;
    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable_any released_;
    Duration interval_;
    std::optional<MonoTime> last_slot_;
    std::optional<MonoTime> last_widening_;
    std::uint64_t in_flight_ = 0;
    std::uint64_t granted_ = 0;
    std::uint64_t refusals_ = 0;
    std::uint32_t streak_ = 0;
    bool fast_ = false;
    bool slowed_ = false;
};

// Whether a success response (status 200-299) is in truth a refusal: a block page served with a
// success status. The caller supplies it (the Play client's is is_block_page).
using RefusalTest = std::function<bool(const HttpResponse&)>;

// Takes a slot, sends one attempt, gives the slot back and feeds the outcome to the pacer; retries
// time-outs, transport failures and 5xx statuses other than 503 up to max_retries times after
// retry_base_delay * n^2 (capped at retry_max_delay), each retry with a new slot.
// Gives a 2xx response, or: Blocked for 403/429/503 and for refused success pages (pause: the
// Retry-After, else 300 s; never retried), Status for other statuses, or the last
// Timeout/Transport/InvalidRequest. When `stop` is requested while it waits or sends it gives
// Transport "request cancelled" (kCancelledMessage) without holding a slot.
Result<HttpResponse, NetError> send_paced(const HttpClient& client, Pacer& pacer,
                                          const RequestSpec& spec, const RefusalTest& refused,
                                          std::stop_token stop = {});

// The pause of a refusal without a usable Retry-After.
inline constexpr Duration kDefaultRefusalPause{300'000};

}  // namespace vorlaquin::netkit
