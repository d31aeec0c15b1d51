#include "vorlaquin/engine/runner.hpp"

#include <algorithm>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageResult;

constexpr std::string_view kRunnerTarget = "engine::jobs::runner";
constexpr std::uint32_t kDefaultParallel = 2;

// Jobs of these kinds, and jobs without a project, run beside anything.
bool holds_project(const JobRow& row) {
    return row.project_id && row.kind != "analytics" && row.kind != "reviews";
}

std::uint32_t parallel_limit(Engine& engine) {
    auto settings = load_settings(engine);
    if (!settings) return kDefaultParallel;
    return std::clamp<std::uint32_t>(settings->parallel_apps, 1, 4);
}

// What a started job holds until it is released, exactly once.
class RunningJob {
  public:
    RunningJob(std::shared_ptr<Engine> engine, const JobRow& row)
        : engine_(std::move(engine)),
          job_id_(row.id),
          project_id_(row.project_id),
          holds_(holds_project(row)) {}
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;
    ~RunningJob() { release(); }

    void release() {
        if (!engine_) return;
        Engine& e = *engine_;
        set_job_token(e, job_id_, std::nullopt);
        e.store_pauses.with([&](auto& pauses) { return pauses.erase(job_id_); });
        e.ai_pauses.with([&](auto& pauses) { return pauses.erase(job_id_); });
        if (holds_) e.busy_projects.with([&](auto& busy) { return busy.erase(*project_id_); });
        e.running_jobs.fetch_sub(1);
        std::vector<std::int64_t> ids;
        if (project_id_) ids.push_back(*project_id_);
        publish_state_changed(e, ids);
        e.job_wake.notify();
        engine_.reset();
    }

  private:
    std::shared_ptr<Engine> engine_;
    std::int64_t job_id_;
    std::optional<std::int64_t> project_id_;
    bool holds_;
};

// Claims jobs until none may start and starts each claimed job on a thread of its own.
void pump_pass(const std::shared_ptr<Engine>& engine, Runtime& runtime) {
    Engine& e = *engine;
    while (!e.shutdown_token().stop_requested()) {
        auto claimed = claim_next_job(e);
        if (!claimed) {
            log_event(LogLevel::error, kRunnerTarget, "job pump failed",
                      {{"error", claimed.error().message}});
            return;
        }
        if (!*claimed) return;
        e.running_jobs.fetch_add(1);
        auto job = std::make_shared<ClaimedJob>(std::move(**claimed));
        const bool started = runtime.spawn_thread(
            [engine, job](std::stop_token) { run_job(engine, std::move(*job)); });
        if (!started) {
            // The job is running and counted: end it here, so it is released exactly once.
            RunningJob running(engine, job->row);
            record_job_outcome(
                e, job->row, unexpected(internal_error("no thread could be started for the job")));
        }
    }
}

// The pump's own thread: a pass, then a wait for the first of wake-up, interval and the end.
void pump_loop(const std::shared_ptr<Engine>& engine, Runtime& runtime,
               std::stop_token runtime_ending) {
    const EitherStop ended(engine->shutdown_token(), std::move(runtime_ending));
    while (!ended.token().stop_requested()) {
        pump_pass(engine, runtime);
        engine->job_wake.wait_for(engine->pump_interval, ended.token());
    }
}

}  // namespace

void set_job_token(Engine& engine, std::int64_t job_id, std::optional<std::stop_source> token) {
    engine.job_tokens.with([&](auto& tokens) {
        if (token) {
            tokens.insert_or_assign(job_id, JobStopToken{std::move(*token)});
        } else {
            tokens.erase(job_id);
        }
        return 0;
    });
}

void cancel_running_jobs(Engine& engine) {
    engine.job_tokens.with([](auto& tokens) {
        for (auto& [id, token] : tokens) token.source.request_stop();
        return 0;
    });
}

bool stopped_by_owner(Engine& engine, std::int64_t job_id) {
    return engine.job_tokens.with([&](const auto& tokens) {
        const auto it = tokens.find(job_id);
        return it != tokens.end() && it->second.stopped_by_owner;
    });
}

std::size_t finish_owner_stopped_jobs(Engine& engine) {
    const auto ids = engine.job_tokens.with([](const auto& tokens) {
        std::vector<std::int64_t> stopped;
        for (const auto& [id, token] : tokens) {
            if (token.stopped_by_owner) stopped.push_back(id);
        }
        return stopped;
    });
    std::size_t written = 0;
    for (const std::int64_t id : ids) {
        const UtcTime now = engine.clock().now();
        auto row = with_db(engine, [&](Connection& conn) {
            return storage::finish_job(conn, id, JobState::cancelled, std::nullopt, now);
        });
        if (!row) {
            log_event(LogLevel::error, kRunnerTarget, "could not record job outcome",
                      {{"job", std::to_string(id)}, {"error", row.error().message}});
            continue;
        }
        ++written;
        publish_job_event(engine, *row);
    }
    return written;
}

ApiResult<std::optional<ClaimedJob>> claim_next_job(Engine& engine) {
    using Claimed = std::optional<std::pair<JobRow, std::stop_source>>;
    if (engine.shutdown_token().stop_requested()) return std::optional<ClaimedJob>{};
    const std::uint32_t limit = parallel_limit(engine);
    if (engine.running_jobs.load() >= limit) return std::optional<ClaimedJob>{};

    // The busy set stays locked from the choice to the insertion, so two claims never both take a
    // job of the same project.
    auto claimed =
        VQ_TRY(engine.busy_projects.with([&](std::set<std::int64_t>& busy) -> ApiResult<Claimed> {
            const auto active = VQ_TRY(
                with_db(engine, [](Connection& conn) { return storage::list_active_jobs(conn); }));
            const auto next = std::find_if(active.begin(), active.end(), [&](const JobRow& row) {
                return row.state == JobState::queued &&
                       !(holds_project(row) && busy.contains(*row.project_id));
            });
            if (next == active.end()) return Claimed{};
            // Registered before the row turns running, so a `job.stop` that finds the row running
            // always finds its token too.
            std::stop_source token;
            set_job_token(engine, next->id, token);
            const UtcTime now = engine.clock().now();
            auto started = with_db(
                engine, [&](Connection& conn) { return storage::start_job(conn, next->id, now); });
            if (!started) {
                set_job_token(engine, next->id, std::nullopt);
                // Stopped since the listing: nothing to start; the next claim looks again.
                if (started.error().code == codes::conflict) return Claimed{};
                return unexpected(std::move(started).error());
            }
            if (holds_project(*started)) busy.insert(*started->project_id);
            return Claimed{std::pair{std::move(*started), std::move(token)}};
        }));
    if (!claimed) return std::optional<ClaimedJob>{};
    publish_job_event(engine, claimed->first);
    return std::optional<ClaimedJob>{
        ClaimedJob{std::move(claimed->first), claimed->second.get_token()}};
}

ApiResult<std::vector<JobRow>> load_active_job_rows(Engine& engine) {
    return with_db(engine, [](Connection& conn) { return storage::list_active_jobs(conn); });
}

ApiResult<std::vector<Job>> load_active_job_views(Engine& engine) {
    const auto rows = VQ_TRY(load_active_job_rows(engine));
    std::vector<Job> views;
    views.reserve(rows.size());
    for (const JobRow& row : rows) views.push_back(VQ_TRY(job_view(engine, row)));
    return views;
}

void start_job_pump(const std::shared_ptr<Engine>& engine, Runtime& runtime) {
    runtime.spawn_thread([engine, &runtime](std::stop_token runtime_ending) {
        pump_loop(engine, runtime, std::move(runtime_ending));
    });
}

ApiStatus run_job_task(Engine& engine, JobContext& ctx, JobTask task) {
    const JobBody body = engine.job_body(task.index());
    return body(engine, ctx, std::move(task));
}

ApiStatus run_job_body(Engine& engine, JobContext& ctx, const JobRow& row) {
    VQ_TRY(load_scoring_tuning(*engine.data_bundle));
    if (!row.payload) return unexpected(internal_error("job has no payload"));
    auto task = decode_job_task_text(*row.payload);
    if (!task) return unexpected(api_error_invalid_input(std::move(task).error()));
    return run_job_task(engine, ctx, std::move(*task));
}

void record_job_outcome(Engine& engine, const JobRow& row, const ApiStatus& outcome) {
    const UtcTime now = engine.clock().now();
    // Only a job that the application's end interrupted goes back to the queue; one the owner
    // stopped stays stopped, even when its body ends after the quit has begun.
    const bool interrupted =
        engine.shutdown_token().stop_requested() && !stopped_by_owner(engine, row.id);
    const std::string job = std::to_string(row.id);
    auto written = with_db(engine, [&](Connection& conn) -> StorageResult<JobRow> {
        if (outcome) return storage::finish_job(conn, row.id, JobState::done, std::nullopt, now);
        const ApiError& error = outcome.error();
        if (error.code != codes::cancelled) {
            log_event(LogLevel::warn, kRunnerTarget, "job failed",
                      {{"job", job}, {"kind", row.kind}, {"error", error.message}});
            return storage::finish_job(conn, row.id, JobState::failed, error.message, now);
        }
        if (interrupted) return storage::requeue_job(conn, row.id);
        return storage::finish_job(conn, row.id, JobState::cancelled, std::nullopt, now);
    });
    if (!written) {
        log_event(LogLevel::error, kRunnerTarget, "could not record job outcome",
                  {{"job", job}, {"error", written.error().message}});
        return;
    }
    publish_job_event(engine, *written);
}

void run_job(const std::shared_ptr<Engine>& engine, ClaimedJob job) {
    RunningJob running(engine, job.row);
    JobContext ctx(*engine, job.row.id, job.token, job.row.project_id);
    ApiStatus outcome;
    try {
        outcome = run_job_body(*engine, ctx, job.row);
    } catch (const std::exception& e) {
        log_event(
            LogLevel::error, kRunnerTarget, "job crashed",
            {{"job", std::to_string(job.row.id)}, {"kind", job.row.kind}, {"error", e.what()}});
        outcome = unexpected(internal_error("the job crashed unexpectedly"));
    } catch (...) {
        log_event(LogLevel::error, kRunnerTarget, "job crashed",
                  {{"job", std::to_string(job.row.id)},
                   {"kind", job.row.kind},
                   {"error", "unknown exception"}});
        outcome = unexpected(internal_error("the job crashed unexpectedly"));
    }
    record_job_outcome(*engine, job.row, outcome);
    running.release();
}

}  // namespace vorlaquin::engine
