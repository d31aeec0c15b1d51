#include "vorlaquin/engine/jobs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "jobs/tracked_phrases.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageResult;

// Row kind by task index (see JobTask's variant order).
constexpr std::array<std::string_view, kJobTaskCount> kRowKinds{
    "resync",    "resync",     "brainstorm", "resync",    "suggest",   "localize",
    "check",     "popularity", "popularity", "optimizer", "optimizer", "optimizer",
    "optimizer", "optimizer",  "publish",    "optimizer", "optimizer", "optimizer",
    "publish",   "audit",      "publish",    "publish",   "publish",   "assistant",
    "reviews",   "reviews",    "reviews",    "analytics", "reviews",   "import"};

// The job kinds in `JobKind` order, with their default labels.
struct KindLabel {
    std::string_view kind;
    std::string_view label;
};
constexpr std::array<KindLabel, 13> kKindLabels{{
    {"check", "Checking ranks"},
    {"popularity", "Fetching popularity"},
    {"brainstorm", "Brainstorming"},
    {"suggest", "Suggesting keywords"},
    {"localize", "Localizing keywords"},
    {"optimizer", "Optimizing listing"},
    {"publish", "Publishing listing"},
    {"import", "Importing"},
    {"resync", "Syncing app"},
    {"assistant", "Assistant"},
    {"audit", "Auditing app"},
    {"reviews", "Reviews"},
    {"analytics", "Refreshing analytics"},
}};

// Tasks whose label is their own rather than their kind's.
struct TaskLabel {
    std::string_view task;
    std::string_view label;
};
constexpr std::array<TaskLabel, 11> kTaskLabels{{
    {"name_upload", "Uploading a name"},
    {"review_sync", "Syncing reviews"},
    {"search_terms", "Reading Apple Ads search terms"},
    {"review_draft", "Drafting a review reply"},
    {"rival_reviews", "Reading rival reviews"},
    {"public_reviews", "Reading saved apps' reviews"},
    {"pricing_publish", "Publishing prices"},
    {"optimizer_review", "Reviewing listing"},
    {"screenshot_upload", "Uploading screenshots"},
    {"optimizer_localize", "Localizing listing"},
    {"product_pages_publish", "Uploading product pages"},
}};

constexpr double kDefaultMsPerUnit = 2500.0;
constexpr std::uint32_t kMaxUnits = std::numeric_limits<std::uint32_t>::max();

std::uint32_t clamp_units(std::uint64_t n) {
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, kMaxUnits));
}

// Today's date in local time (the configured offset, else the system time zone).
Day local_today(Engine& engine) {
    const UtcTime now = engine.clock().now();
    std::int64_t offset_s = 0;
    if (engine.utc_offset_override) {
        offset_s = *engine.utc_offset_override;
    } else {
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
        std::tm local{};
        localtime_r(&t, &local);
        offset_s = local.tm_gmtoff;
    }
    return std::chrono::floor<std::chrono::days>(now + std::chrono::seconds(offset_s));
}

ApiResult<std::vector<std::pair<std::string, std::string>>> tracked_pairs(Engine& engine,
                                                                          std::int64_t project) {
    return with_db(engine,
                   [&](Connection& conn) { return detail::read_tracked_phrases(conn, project); });
}

ApiResult<std::uint64_t> work_estimate(Engine& engine, const JobTask& task) {
    if (const auto* check = std::get_if<tasks::Check>(&task.value)) {
        return VQ_TRY(count_due_checks(engine, check->project_id, check->markets, check->force));
    }
    if (const auto* pop = std::get_if<tasks::Popularity>(&task.value)) {
        return VQ_TRY(tracked_pairs(engine, pop->project_id)).size();
    }
    if (const auto* audit = std::get_if<tasks::Audit>(&task.value)) {
        const auto& options = audit->options;
        if (options.countries) {
            std::vector<std::string> filter;
            for (const auto& c : *options.countries) filter.push_back(ascii_lower(trim_unicode(c)));
            const std::uint64_t due =
                VQ_TRY(count_due_checks(engine, audit->project_id, filter, options.recheck));
            return options.countries->size() + due + 2;
        }
        const std::uint64_t due =
            VQ_TRY(count_due_checks(engine, audit->project_id, std::nullopt, options.recheck));
        std::set<std::string> countries;
        for (auto& [country, phrase] : VQ_TRY(tracked_pairs(engine, audit->project_id))) {
            countries.insert(country);
        }
        return countries.size() + due + 2;
    }
    return 1;
}

std::optional<std::string> payload_task_tag(const std::optional<std::string>& payload) {
    if (!payload) return std::nullopt;
    auto json = nlohmann::json::parse(*payload, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto it = json.find("task");
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

JobStatus status_of(JobState state) {
    switch (state) {
        case JobState::queued:
            return JobStatus::queued;
        case JobState::running:
            return JobStatus::running;
        case JobState::done:
            return JobStatus::done;
        case JobState::failed:
            return JobStatus::failed;
        case JobState::cancelled:
            return JobStatus::stopped;
    }
    return JobStatus::queued;
}

std::uint32_t eta_seconds(const JobRow& row, double ms_per_unit) {
    const std::uint64_t remaining =
        row.done_units > row.total_units ? 0 : row.total_units - row.done_units;
    const double seconds = std::ceil(static_cast<double>(remaining) * ms_per_unit / 1000.0);
    return static_cast<std::uint32_t>(std::clamp(seconds, 0.0, static_cast<double>(kMaxUnits)));
}

}  // namespace

std::string_view job_row_kind(std::size_t task_index) {
    return kRowKinds.at(task_index);
}

ApiResult<std::uint32_t> count_due_checks(Engine& engine, std::int64_t project_id,
                                          const std::optional<std::vector<std::string>>& filter,
                                          bool forced) {
    const Day today = local_today(engine);
    return with_db(engine, [&](Connection& conn) -> StorageResult<std::uint32_t> {
        const auto project = VQ_TRY(storage::read_project(conn, project_id));
        const auto pairs = VQ_TRY(detail::read_tracked_phrases(conn, project_id));
        std::uint64_t count = 0;
        for (const auto& [country, phrase] : pairs) {
            if (filter && std::find(filter->begin(), filter->end(), country) == filter->end()) {
                continue;
            }
            if (forced ||
                !VQ_TRY(detail::has_serp_snapshot(conn, project.store, country, phrase, today))) {
                ++count;
            }
        }
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kMaxUnits));
    });
}

ApiResult<NewJobRow> new_job_row(Engine& engine, const JobTask& task, bool manual) {
    const std::uint64_t estimate = VQ_TRY(work_estimate(engine, task));
    NewJobRow row;
    row.total_units = clamp_units(estimate);
    row.kind = std::string(job_row_kind(task));
    row.project_id = job_task_project(task);
    row.payload = encode_job_task(task);
    row.priority = 0;
    row.manual = manual;
    return row;
}

ApiResult<std::optional<JobRow>> enqueue_unless_twin(Engine& engine, const JobTask& task,
                                                     bool manual, const TwinTest& is_twin) {
    const NewJobRow fresh = VQ_TRY(new_job_row(engine, task, manual));
    const UtcTime now = engine.clock().now();
    auto inserted = VQ_TRY(
        with_db_transaction(engine, [&](Connection& conn) -> StorageResult<std::optional<JobRow>> {
            const auto active = VQ_TRY(storage::list_active_jobs(conn));
            for (const JobRow& row : active) {
                if (is_twin(row, fresh)) return std::optional<JobRow>{};
            }
            storage::NewJob job{fresh.kind,     fresh.project_id, fresh.manual,
                                fresh.priority, fresh.payload,    fresh.total_units};
            return std::optional<JobRow>{VQ_TRY(storage::insert_job(conn, job, now))};
        }));
    if (inserted) {
        publish_job_event(engine, *inserted);
        engine.job_wake.notify();
    }
    return inserted;
}

ApiResult<std::optional<JobRow>> enqueue_job_once(Engine& engine, JobTask task, bool manual) {
    return enqueue_unless_twin(engine, task, manual, [](const JobRow& active, const NewJobRow& f) {
        return active.kind == f.kind && active.project_id == f.project_id;
    });
}

ApiResult<JobRow> enqueue_job(Engine& engine, JobTask task) {
    const NewJobRow fresh = VQ_TRY(new_job_row(engine, task, true));
    const UtcTime now = engine.clock().now();
    JobRow row = VQ_TRY(with_db(engine, [&](Connection& conn) {
        storage::NewJob job{fresh.kind,     fresh.project_id, fresh.manual,
                            fresh.priority, fresh.payload,    fresh.total_units};
        return storage::insert_job(conn, job, now);
    }));
    publish_job_event(engine, row);
    engine.job_wake.notify();
    return row;
}

ApiResult<std::int64_t> clear_finished_jobs(Engine& engine) {
    return with_db(engine, [](Connection& conn) { return storage::delete_finished_jobs(conn); });
}

void publish_job_event(Engine& engine, const JobRow& row) {
    auto view = job_view(engine, row);
    if (!view) {
        log_event(LogLevel::warn, "engine::jobs", "job view failed",
                  {{"error", view.error().message}});
        return;
    }
    engine.send_event(std::move(*view));
}

void publish_state_changed(Engine& engine, const std::vector<std::int64_t>& project_ids) {
    StateChanged event;
    if (!project_ids.empty()) event.project_ids = project_ids;
    engine.send_event(std::move(event));
}

ApiResult<Job> job_view(Engine& engine, const JobRow& row) {
    Job job;
    job.id = row.id;
    for (std::size_t i = 0; i < kKindLabels.size(); ++i) {
        if (kKindLabels[i].kind == row.kind) {
            job.kind = static_cast<JobKind>(i);
            break;
        }
    }
    std::optional<std::string> project_name;
    if (row.project_id) {
        // A project that cannot be read (deleted) leaves the label without a name.
        project_name = VQ_TRY(
            with_db(engine, [&](Connection& conn) -> StorageResult<std::optional<std::string>> {
                auto project = storage::read_project(conn, *row.project_id);
                if (!project) return std::optional<std::string>{};
                return std::optional<std::string>{std::move(project->name)};
            }));
    }
    std::string_view base = kKindLabels[static_cast<std::size_t>(job.kind)].label;
    if (auto tag = payload_task_tag(row.payload)) {
        for (const auto& t : kTaskLabels) {
            if (t.task == *tag) base = t.label;
        }
    }
    job.label = std::string(base);
    if (project_name && !project_name->empty()) job.label += " \u00B7 " + *project_name;

    job.project_id = row.project_id;
    job.status = status_of(row.state);
    job.done = row.done_units;
    job.total = row.total_units;
    job.paused_until = engine.job_pauses.with([&](auto& pauses) -> std::optional<UtcTime> {
        auto it = pauses.find(row.id);
        if (it == pauses.end()) return std::nullopt;
        return it->second;
    });
    if (row.state == JobState::queued || row.state == JobState::running) {
        const auto timing = VQ_TRY(with_db(
            engine, [&](Connection& conn) { return storage::read_job_timing(conn, row.kind); }));
        job.eta_seconds = eta_seconds(row, timing.median_ms_per_unit.value_or(kDefaultMsPerUnit));
    }
    job.ai_pause = engine.ai_pauses.with([&](auto& pauses) -> std::optional<AiPauseView> {
        auto it = pauses.find(row.id);
        if (it == pauses.end() || it->second.ended) return std::nullopt;
        const AiPause& p = it->second;
        return AiPauseView{p.provider, p.message, p.resets_at, p.resumes_at};
    });
    job.started_at = row.started_at;
    job.finished_at = row.finished_at;
    job.error = row.error;
    job.manual = row.manual;
    job.message = row.message;
    return job;
}

ApiResult<std::int64_t> requeue_interrupted_jobs(Engine& engine) {
    const std::int64_t n = VQ_TRY(
        with_db(engine, [](Connection& conn) { return storage::requeue_running_jobs(conn); }));
    if (n > 0) {
        log_event(LogLevel::info, "engine::jobs", "requeued interrupted jobs",
                  {{"n", std::to_string(n)}});
    }
    return n;
}

ApiResult<std::int64_t> parse_id(std::string_view kind, std::string_view text) {
    std::string_view digits = trim_unicode(text);
    // One leading sign is read as part of the number; only a positive value is an id.
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    bool ok = !digits.empty();
    for (char c : digits) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            ok = false;
            break;
        }
        value = value * 10 + digit;
    }
    if (!ok || negative || value <= 0) {
        return unexpected(api_error_invalid_input("invalid " + std::string(kind) + " id \"" +
                                                  std::string(text) + "\""));
    }
    return value;
}

}  // namespace vorlaquin::engine
