#include "vorlaquin/engine/job_ctx.hpp"

#include <algorithm>
#include <array>

#include "jobs/job_time.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::engine {

using storage::Connection;
using storage::StorageResult;

namespace {

// Pause lengths of the first, second, third and fourth store-throttling pause of one job; the
// refusal after the fourth ends the job.
constexpr std::array<std::chrono::minutes, 4> kStorePauses{
    std::chrono::minutes(5), std::chrono::minutes(15), std::chrono::minutes(30),
    std::chrono::minutes(30)};

// Between the warnings of one job.
constexpr std::string_view kWarningSeparator = " \u00B7 ";

// Thirty years of 365 days: the longest a job sleeps.
constexpr std::chrono::seconds kLongestSleep{946'080'000};

ApiError store_keeps_throttling(std::string_view refusal) {
    return api_error(codes::rate_limited,
                     "The store keeps throttling requests: " + std::string(refusal));
}

}  // namespace

ApiStatus set_job_progress(const JobContext& ctx, std::uint32_t done, std::uint32_t total,
                           std::optional<std::string> message) {
    if (ctx.stop_requested()) return unexpected(cancelled_error());
    if (!ctx.job_id()) return {};
    // A report without a note keeps the job's warning in sight; with neither the note is cleared.
    if (!message) message = job_warning(ctx);
    const std::int64_t job_id = *ctx.job_id();
    const JobRow row = VQ_TRY(with_db(ctx.engine(), [&](Connection& conn) {
        return storage::update_job_progress(conn, job_id, done, std::max(done, total), message);
    }));
    publish_job_event(ctx.engine(), row);
    return {};
}

ApiStatus job_warn(const JobContext& ctx, std::string_view text) {
    log_event(LogLevel::warn, "engine::jobs::ctx", "job warning",
              {{"job", ctx.job_id() ? std::to_string(*ctx.job_id()) : std::string("none")},
               {"warning", std::string(text)}});
    std::string shown;
    {
        std::lock_guard lock(ctx.shared_->warning_mutex);
        auto& warning = ctx.shared_->warning;
        // An empty text (an empty warning came first) is replaced, never led by a separator.
        if (!warning || warning->empty()) {
            warning = std::string(text);
        } else if (warning->find(text) == std::string::npos) {
            *warning += kWarningSeparator;
            *warning += text;
        }
        shown = *warning;
    }
    return set_job_message(ctx.engine(), ctx.job_id(), std::move(shown));
}

std::optional<std::string> job_warning(const JobContext& ctx) {
    std::lock_guard lock(ctx.shared_->warning_mutex);
    return ctx.shared_->warning;
}

ApiStatus set_job_message(Engine& engine, std::optional<std::int64_t> job_id, std::string message) {
    if (!job_id) return {};
    JobRow row = VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::guarded_job_update(
            conn, *job_id, "UPDATE jobs SET message = ?2 WHERE id = ?1 AND state = 'running'",
            message);
    }));
    publish_job_event(engine, row);
    return {};
}

std::optional<UtcTime> job_paused_until(const JobContext& ctx) {
    if (!ctx.job_id()) return std::nullopt;
    Engine& engine = ctx.engine();
    const UtcTime now = engine.clock().now();
    return engine.store_pauses.with([&](auto& pauses) -> std::optional<UtcTime> {
        auto it = pauses.find(*ctx.job_id());
        if (it == pauses.end() || it->second <= now) return std::nullopt;
        return it->second;
    });
}

ApiStatus job_sleep_until(const JobContext& ctx, UtcTime until) {
    Clock& clock = ctx.engine().clock();
    const auto remaining = std::clamp<std::chrono::milliseconds>(
        until - clock.now(), std::chrono::milliseconds(0), kLongestSleep);
    if (!clock.sleep_for(remaining, ctx.token())) return unexpected(cancelled_error());
    return {};
}

ApiStatus pause_for_store_throttling(const JobContext& ctx, const netkit::NetError& refusal) {
    return pause_for_store_throttling(ctx, netkit::display_net_error(refusal));
}

ApiStatus pause_for_store_throttling(const JobContext& ctx, std::string_view refusal) {
    if (!ctx.job_id()) {
        // Outside a job nothing pauses, and retrying at once would only be refused again.
        return unexpected(store_keeps_throttling(refusal));
    }
    Engine& engine = ctx.engine();
    const std::int64_t job = *ctx.job_id();
    const UtcTime now = engine.clock().now();

    struct Pause {
        UtcTime until;
        bool joined = false;
        bool exhausted = false;
    };
    const Pause pause = engine.store_pauses.with([&](auto& pauses) -> Pause {
        if (auto it = pauses.find(job); it != pauses.end() && it->second > now) {
            return {it->second, true};
        }
        const std::uint32_t n = ctx.store_pause_count().fetch_add(1) + 1;
        if (n > kStorePauses.size()) return {now, false, true};
        const UtcTime until = now + detail::scaled_pause(engine, kStorePauses[n - 1]);
        pauses.insert_or_assign(job, until);
        return {until};
    });
    if (pause.exhausted) {
        return unexpected(store_keeps_throttling(refusal));
    }
    if (!pause.joined) {
        // Local time: the user reads it against the clock on their own screen.
        (void)set_job_message(engine, job,
                              "Paused until " + detail::local_hour_minute(engine, pause.until));
    }
    ApiStatus slept = job_sleep_until(ctx, pause.until);
    if (!pause.joined) {
        // A later pause of the same job (after this one ended) is left alone.
        engine.store_pauses.with([&](auto& pauses) {
            auto it = pauses.find(job);
            if (it != pauses.end() && it->second == pause.until) pauses.erase(it);
            return 0;
        });
    }
    return slept;
}

}  // namespace vorlaquin::engine
