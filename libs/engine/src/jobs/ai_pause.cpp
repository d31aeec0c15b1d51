#include "vorlaquin/engine/ai_pause.hpp"

#include <algorithm>

#include "jobs/job_time.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/provider_choice.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kTarget = "engine::jobs::ai_pause";
constexpr std::uint32_t kMaxAiPauses = 12;
// Added to the provider's reset time, so the retry does not land on the limit's last second.
constexpr std::chrono::seconds kAfterReset{60};
constexpr std::chrono::seconds kWithoutReset{1800};
constexpr std::size_t kDetailLimit = 800;

// Where one AI call stands in the job's pause.
struct PauseSeat {
    enum class Kind { started, joined, not_paused } kind = Kind::not_paused;
    UtcTime resumes_at;
    std::stop_source notifier;  // identifies the pause: a later pause has a notifier of its own
    std::string message;        // started: the user-facing sentence of the error
};

// The pause an error would start: its length and the provider's reset time, if it names one.
struct PauseLength {
    std::chrono::milliseconds wait;
    std::optional<UtcTime> resets_at;
};

PauseLength pause_length(const Engine& engine, const AiError& error, UtcTime now) {
    if (error.kind == AiErrorKind::out_of_usage) {
        if (auto reset = engine.ai_providers->parse_limit_reset(error.detail, now)) {
            const auto ahead = std::max<std::chrono::milliseconds>(*reset - now, {});
            return {ahead + kAfterReset, *reset};
        }
    }
    return {detail::scaled_pause(engine, kWithoutReset), std::nullopt};
}

// Takes a seat in the job's undecided pause, or starts a new one (counting it).
PauseSeat take_seat(const JobContext& ctx, const AiError& error) {
    Engine& engine = ctx.engine();
    const std::int64_t job = *ctx.job_id();
    return engine.ai_pauses.with([&](auto& pauses) -> PauseSeat {
        if (auto it = pauses.find(job); it != pauses.end() && !it->second.decided) {
            ++it->second.waiters;
            return {PauseSeat::Kind::joined, it->second.resumes_at, it->second.notifier};
        }
        if (ctx.ai_pause_count().fetch_add(1) >= kMaxAiPauses) return {};
        const UtcTime now = engine.clock().now();
        const PauseLength length = pause_length(engine, error, now);
        AiPauseEntry entry;
        entry.resumes_at = now + length.wait;
        entry.resets_at = length.resets_at;
        entry.message = engine.ai_providers->ai_error_message(error);
        entry.provider = error.provider;
        entry.waiters = 1;
        PauseSeat seat{PauseSeat::Kind::started, entry.resumes_at, entry.notifier, entry.message};
        pauses.insert_or_assign(job, std::move(entry));
        return seat;
    });
}

// True while the pause is still the job's and nobody has ended it.
bool still_pausing(Engine& engine, std::int64_t job, const std::stop_source& notifier) {
    return engine.ai_pauses.with([&](auto& pauses) {
        auto it = pauses.find(job);
        return it != pauses.end() && it->second.notifier == notifier && !it->second.decided;
    });
}

// Leaves the pause after the wait; gives the provider picked with `job.resume`, if any. The last
// one to leave removes the entry.
std::optional<AiProviderId> leave_seat(Engine& engine, std::int64_t job,
                                       const std::stop_source& notifier) {
    return engine.ai_pauses.with([&](auto& pauses) -> std::optional<AiProviderId> {
        auto it = pauses.find(job);
        // The job may already have a newer pause, which this call must not touch.
        if (it == pauses.end() || it->second.notifier != notifier) return std::nullopt;
        AiPauseEntry& entry = it->second;
        entry.decided = true;
        if (entry.waiters > 0) --entry.waiters;
        const auto choice = entry.choice;
        if (entry.waiters == 0) pauses.erase(it);
        return choice;
    });
}

}  // namespace

Result<AiRetry, AiError> pause_for_ai_limit(const AiPauseHook& hook, const AiError& error) {
    const JobContext& ctx = hook.context();
    if (!ctx.job_id()) return unexpected(error);
    Engine& engine = ctx.engine();
    // Without the AI layer no provider error can be worded or read; nothing to pause for.
    if (!engine.ai_providers) return unexpected(error);
    const std::int64_t job = *ctx.job_id();

    const PauseSeat seat = take_seat(ctx, error);
    if (seat.kind == PauseSeat::Kind::not_paused) return unexpected(error);
    if (seat.kind == PauseSeat::Kind::started) {
        log_event(LogLevel::info, kTarget, "AI out of usage: job paused",
                  {{"job", std::to_string(job)}, {"until", format_rfc3339_ms(seat.resumes_at)}});
        // Local time: the user reads it against the clock on their own screen.
        (void)set_job_message(engine, job,
                              seat.message + " Paused until " +
                                  detail::local_hour_minute(engine, seat.resumes_at) + ".");
    }

    // Ends at the first of: the resume time, `job.resume`, `job.stop`.
    std::stop_source wake;
    {
        std::stop_callback on_stop(ctx.token(), [&wake] { wake.request_stop(); });
        std::stop_callback on_resume(seat.notifier.get_token(), [&wake] { wake.request_stop(); });
        if (still_pausing(engine, job, seat.notifier)) {
            Clock& clock = engine.clock();
            const auto remaining =
                std::max<std::chrono::milliseconds>(seat.resumes_at - clock.now(), {});
            (void)clock.sleep_for(remaining, wake.get_token());
        }
    }
    const std::optional<AiProviderId> choice = leave_seat(engine, job, seat.notifier);

    if (ctx.stop_requested()) {
        return unexpected(AiError{"cancelled", false, AiErrorKind::cancelled, error.provider});
    }
    (void)set_job_message(engine, job, "Trying the AI again");
    if (!choice) return AiRetry{};
    auto provider = build_provider_chain(engine, *choice);
    if (!provider) return unexpected(provider_error_to_ai_error(engine, provider.error(), *choice));
    return AiRetry{std::move(*provider)};
}

AiError provider_error_to_ai_error(const Engine& engine, const ApiError& error,
                                   AiProviderId choice) {
    AiError out;
    out.detail = engine.ai_providers ? engine.ai_providers->redact(error.message, kDetailLimit)
                                     : error.message;
    out.default_model = false;
    out.kind = AiErrorKind::not_installed;
    out.provider = choice;
    return out;
}

}  // namespace vorlaquin::engine
