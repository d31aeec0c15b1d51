#include "vorlaquin/engine/job_control.hpp"

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

using storage::Connection;

ApiStatus cancel_job(Engine& engine, std::string_view job_id) {
    const std::int64_t id = VQ_TRY(parse_id("job", job_id));
    const JobRow row =
        VQ_TRY(with_db(engine, [&](Connection& conn) { return storage::read_job(conn, id); }));
    if (row.state != JobState::queued && row.state != JobState::running) return {};

    VQ_TRY(cancel_job_token(engine, id));
    const UtcTime now = engine.clock().now();
    auto cancelled = VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::cancel_queued_job(conn, id, now); }));
    if (cancelled) {
        publish_job_event(engine, *cancelled);
        return {};
    }
    // Running, or claimed by the pump since the row was read: the claim registers the job's token
    // before it marks the row running, so the token is there now.
    return cancel_job_token(engine, id);
}

ApiStatus cancel_job_token(Engine& engine, std::int64_t job_id) {
    engine.job_tokens.with([&](auto& tokens) {
        if (auto it = tokens.find(job_id); it != tokens.end()) {
            it->second.stopped_by_owner = true;
            it->second.source.request_stop();
        }
        return 0;
    });
    return {};
}

ApiStatus resume_ai_pause(Engine& engine, std::string_view job_id,
                          std::optional<AiProviderId> provider) {
    const std::int64_t id = VQ_TRY(parse_id("job", job_id));
    return engine.ai_pauses.with([&](auto& pauses) -> ApiStatus {
        auto it = pauses.find(id);
        if (it == pauses.end()) {
            return unexpected(api_error_invalid_input("this job is not waiting for the AI"));
        }
        AiPauseEntry& entry = it->second;
        if (entry.decided) {
            return unexpected(api_error_invalid_input("this job is already trying the AI again"));
        }
        entry.choice = provider;
        entry.decided = true;
        entry.notifier.request_stop();
        return {};
    });
}

}  // namespace vorlaquin::engine
