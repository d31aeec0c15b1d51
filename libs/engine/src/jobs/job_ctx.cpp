#include "vorlaquin/engine/job_ctx.hpp"

#include <algorithm>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

using storage::Connection;
using storage::StorageResult;

namespace {

// Writes units and message of a running row and announces it.
ApiStatus write_progress(Engine& engine, std::int64_t job_id, std::optional<std::uint32_t> done,
                         std::optional<std::uint32_t> total, std::optional<std::string> message) {
    JobRow row = VQ_TRY(with_db(engine, [&](Connection& conn) -> StorageResult<JobRow> {
        const JobRow current = VQ_TRY(storage::read_job(conn, job_id));
        const std::uint32_t d = done.value_or(current.done_units);
        const std::uint32_t t = std::max(total.value_or(current.total_units), d);
        return storage::update_job_progress(conn, job_id, d, t,
                                            message ? message : current.message);
    }));
    publish_job_event(engine, row);
    return {};
}

}  // namespace

ApiStatus set_job_progress(JobCtx& ctx, std::uint32_t done, std::uint32_t total,
                           std::optional<std::string> message) {
    if (ctx.stop_requested()) return unexpected(cancelled_error());
    if (!ctx.job_id()) return {};
    return write_progress(ctx.engine(), *ctx.job_id(), done, total, std::move(message));
}

ApiStatus job_warn(JobCtx& ctx, std::string_view text) {
    std::string shown;
    {
        std::lock_guard lock(ctx.warning_mutex_);
        if (ctx.warning_) {
            *ctx.warning_ += "; ";
            *ctx.warning_ += text;
        } else {
            ctx.warning_ = std::string(text);
        }
        shown = *ctx.warning_;
    }
    log_event(LogLevel::warn, "engine::jobs", "job warning",
              {{"job", ctx.job_id() ? std::to_string(*ctx.job_id()) : std::string("none")},
               {"warning", std::string(text)}});
    return set_job_message(ctx.engine(), ctx.job_id(), std::move(shown));
}

std::optional<std::string> job_warning(const JobCtx& ctx) {
    std::lock_guard lock(ctx.warning_mutex_);
    return ctx.warning_;
}

ApiStatus set_job_message(Engine& engine, std::optional<std::int64_t> job_id, std::string message) {
    if (!job_id) return {};
    return write_progress(engine, *job_id, std::nullopt, std::nullopt, std::move(message));
}

ApiStatus cancel_job(Engine& engine, std::int64_t job_id) {
    const bool signalled = engine.job_tokens.with([&](auto& tokens) {
        auto it = tokens.find(job_id);
        if (it == tokens.end()) return false;
        it->second.request_stop();
        return true;
    });
    if (signalled) return {};
    const UtcTime now = engine.clock().now();
    auto row = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::cancel_queued_job(conn, job_id, now); }));
    if (row) publish_job_event(engine, *row);
    return {};
}

}  // namespace vorlaquin::engine
