#include "vorlaquin/engine/scheduler/scheduler.hpp"

#include <algorithm>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/engine/scheduler/background_refresh.hpp"
#include "vorlaquin/engine/scheduler/fixed_hour.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using storage::Connection;

constexpr std::string_view kTarget = "engine::scheduler";
constexpr milliseconds kLongestPassDelay = std::chrono::minutes{1};
constexpr seconds kFirstSweepAfter{180};
constexpr seconds kSweepEvery{3'600};
constexpr seconds kSummaryEvery{86'400};

void warn(std::string_view message, const ApiError& error) {
    log_event(LogLevel::warn, kTarget, message, {{"error", error.message}});
}

// Runs one blocking step; a step that ends by an exception instead of a result becomes `internal`.
template <class F>
auto blocking_step(F&& step) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    try {
        return step();
    } catch (const std::exception& e) {
        return R(
            unexpected(internal_error("blocking database task failed: " + std::string(e.what()))));
    } catch (...) {
        return R(unexpected(internal_error("blocking database task failed: unknown failure")));
    }
}

}  // namespace

ApiStatus scheduler_tick(Engine& engine, const SchedulerServices& services) {
    VQ_TRY(blocking_step([&] { return queue_auto_checks(engine); }));
    if (auto refreshed = blocking_step([&] { return refresh_popularity_after_update(engine); });
        !refreshed) {
        warn("popularity refresh after the update not queued", refreshed.error());
    }
    if (engine.review_sync_enabled) {
        if (auto synced = blocking_step([&] { return queue_review_syncs(engine); }); !synced) {
            warn("automatic review sync not queued", synced.error());
        }
    }
    VQ_TRY(blocking_step([&] { return refresh_and_maintain(engine, services); }));
    if (auto sent = send_daily_alert_summary(engine, services); !sent) {
        warn("daily alert summary failed", sent.error());
    }
    return {};
}

SchedulerTimer::SchedulerTimer(milliseconds interval, UtcTime now)
    : interval_(interval),
      pass_delay_(std::min(interval, kLongestPassDelay)),
      next_sweep_(now + kFirstSweepAfter) {}

bool SchedulerTimer::take_sweep(UtcTime now) {
    if (now < next_sweep_ && next_sweep_ - now <= kSweepEvery) return false;
    next_sweep_ = now + kSweepEvery;
    return true;
}

bool SchedulerTimer::take_tick(UtcTime now, MonoTime monotonic) {
    if (last_tick_wall_ && last_tick_instant_) {
        const auto elapsed = monotonic > *last_tick_instant_ ? monotonic - *last_tick_instant_
                                                             : MonoTime::duration::zero();
        const bool due =
            elapsed >= interval_ || now < *last_tick_wall_ || now - *last_tick_wall_ >= interval_;
        if (!due) return false;
    }
    last_tick_wall_ = now;
    last_tick_instant_ = monotonic;
    return true;
}

void run_scheduler(std::shared_ptr<Engine> engine, Runtime& runtime, SchedulerServices services) {
    runtime.spawn_thread([engine = std::move(engine),
                          services = std::move(services)](std::stop_token runtime_ending) mutable {
        Clock& clock = engine->clock();
        const EitherStop ended(engine->shutdown_token(), std::move(runtime_ending));
        const std::stop_token shutdown = ended.token();
        SchedulerTimer timer(engine->tick_period, clock.now());
        while (!shutdown.stop_requested()) {
            const UtcTime now = clock.now();
            if (timer.take_sweep(now) && services.analytics_sweep) {
                if (auto swept = blocking_step([&] { return services.analytics_sweep(*engine); });
                    !swept) {
                    warn("analytics sweep failed", swept.error());
                }
            }
            if (timer.take_tick(now, clock.monotonic())) {
                if (auto ticked = scheduler_tick(*engine, services); !ticked) {
                    warn("scheduler tick failed", ticked.error());
                }
            }
            if (!clock.sleep_for(timer.pass_delay(), shutdown)) break;
        }
    });
}

ApiStatus send_daily_alert_summary(Engine& engine, const SchedulerServices& services) {
    if (!services.load_alert_channels || !services.rank_summary_lines ||
        !services.deliver_alert_summary) {
        return {};
    }
    const AlertChannels channels = VQ_TRY(services.load_alert_channels(engine));
    if (!channels.digest || (!channels.slack_webhook && !channels.email)) return {};
    const UtcTime now = engine.clock().now();
    const auto sent_at = VQ_TRY(with_db(
        engine, [](Connection& conn) { return read_setting_time(conn, kDigestSentAtKey); }));
    auto record_now = [&] {
        return with_db(engine, [&](Connection& conn) {
            return write_setting_time(conn, kDigestSentAtKey, now);
        });
    };
    if (!sent_at) return record_now();
    if (std::chrono::duration_cast<seconds>(now - *sent_at) < kSummaryEvery) return {};

    const auto projects =
        VQ_TRY(with_db(engine, [](Connection& conn) { return storage::list_projects(conn); }));
    auto lines = VQ_TRY(services.rank_summary_lines(engine, projects));
    const ApiStatus delivered = services.deliver_alert_summary(
        engine, AlertSummary{std::string(kDailySummaryTitle), std::move(lines)});
    VQ_TRY(record_now());
    return delivered;
}

}  // namespace vorlaquin::engine
