// The scheduler: the one background task that keeps the engine's periodic work going. It wakes at
// most once a minute, queues the analytics sweep about once an hour (the first three minutes after
// start) and runs a tick every `tick_period` of wall or monotonic time, whichever passes first: the
// automatic rank checks, the popularity refresh after an update, the review syncs, the search-term
// and rival-review refreshes, the daily maintenance and the daily alert summary. Apart from that
// summary it only reads the database and queues jobs; the job pump runs them.
//
// All "now" readings come from the engine's clock and the pauses between passes sleep on it, so
// tests drive the scheduler with a ManualClock. No error ends the task; each is logged (target
// `engine::scheduler`) and the loop goes on. Ticks never overlap.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/scheduler/services.hpp"

namespace vorlaquin::engine {

class Engine;
class Runtime;

inline constexpr std::string_view kDigestSentAtKey = "alerts.digest_sent_at";
inline constexpr std::string_view kDailySummaryTitle = "Vorlaquin daily rank summary";

// When the loop's next pass runs the analytics sweep and the tick.
class SchedulerTimer {
  public:
    // Starts with no tick yet and the first sweep 180 s after `now`.
    SchedulerTimer(std::chrono::milliseconds interval, UtcTime now);

    // A sweep is due at or after the next sweep time, or when that lies more than an hour ahead
    // (the clock was set back); when due, the next one moves to now + 1 h.
    bool take_sweep(UtcTime now);
    // A tick is due with no tick yet, once the interval has passed on the monotonic or the wall
    // clock (a monotonic clock that went back counts as nothing elapsed), or when the wall clock
    // went back before the last tick; when due, both times are recorded.
    bool take_tick(UtcTime now, MonoTime monotonic);
    // The sleep between passes: the interval, at most 60 s.
    std::chrono::milliseconds pass_delay() const { return pass_delay_; }

  private:
    std::chrono::milliseconds interval_;
    std::chrono::milliseconds pass_delay_;
    std::optional<UtcTime> last_tick_wall_;
    std::optional<MonoTime> last_tick_instant_;
    UtcTime next_sweep_;
};

// Starts the scheduler on a thread of the runtime's own (it lives as long as the engine); it ends
// when the engine's shutdown token is cancelled or the runtime ends, at once while it sleeps,
// after the running tick otherwise.
void run_scheduler(std::shared_ptr<Engine> engine, Runtime& runtime, SchedulerServices services);

// One tick: queue_auto_checks (an error ends the tick), refresh_popularity_after_update and, when
// enabled, queue_review_syncs (errors logged, the tick goes on), refresh_and_maintain (an error
// ends the tick) and send_daily_alert_summary (an error logged; the tick still succeeds).
ApiStatus scheduler_tick(Engine& engine, const SchedulerServices& services);

// The daily rank summary: when the channels ask for it and one of them is set up, at most once per
// 86400 s, under the title "Vorlaquin daily rank summary". The first occasion only records the
// time; the time is recorded again whatever the delivery gives, so a failed one waits a day.
ApiStatus send_daily_alert_summary(Engine& engine, const SchedulerServices& services);

}  // namespace vorlaquin::engine
