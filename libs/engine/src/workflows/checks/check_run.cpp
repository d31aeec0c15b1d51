#include "vorlaquin/engine/coverage/listing_coverage.hpp"
#include "vorlaquin/engine/checks/check_run.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <stop_token>
#include <thread>

#include "jobs/tracked_phrases.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/missing_phrases.hpp"
#include "vorlaquin/engine/checks/run_estimates.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/projects/listing_refresh.hpp"
#include "vorlaquin/storage/audit_runs.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kCheckRunTarget = "engine::workflows::check";
constexpr std::size_t kSearchesInFlight = 2;
constexpr std::size_t kWatchedDepth = 100;

std::uint32_t saturate_u32(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

std::string upper_country(std::string_view country) {
    std::string out(country);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string count_text(std::uint32_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

void announce_project(Engine& engine, std::int64_t project_id) {
    engine.send_event(StateChanged{std::vector<std::int64_t>{project_id}});
}

// What one search is compared against: the newest earlier page of the phrase (a sure one when
// there is one), the own app's place on it and the tracked apps in its first 100 results.
ApiResult<RecheckPace> prepare_search(Engine& engine, const storage::ProjectRow& project,
                                      const CheckTarget& target,
                                      const std::shared_ptr<RecheckBudget>& budget) {
    // The snapshot's day is the local date, so the previous page is one of an earlier local day.
    const Day day = local_today(engine);
    const std::string phrase(trim_unicode(target.phrase));
    auto previous = with_db(engine, [&](storage::Connection& conn)
                                        -> storage::StorageResult<std::optional<SnapshotRow>> {
        auto sure = VQ_TRY(storage::read_previous_sure_snapshot(conn, project.store, target.country,
                                                                phrase, day));
        if (sure) return sure;
        return storage::read_previous_snapshot(conn, project.store, target.country, phrase, day);
    });
    if (!previous) return unexpected(std::move(previous).error());
    auto competitors = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_audit_manual_competitors(conn, project.id);
    });
    if (!competitors) return unexpected(std::move(competitors).error());

    RecheckPace pace;
    pace.delay = recheck_delay(engine);
    pace.budget = budget;
    if (!*previous) return pace;
    const auto& ids = (*previous)->result_ids;
    std::vector<std::string> candidates;
    if (project.store_app_id) candidates.push_back(*project.store_app_id);
    for (const auto& c : *competitors) candidates.push_back(c.app_id);
    const auto head_end = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), kWatchedDepth));
    for (const auto& id : candidates) {
        if (std::find(ids.begin(), head_end, id) != head_end) pace.watched.push_back(id);
    }
    if (project.store_app_id) {
        TrackedApp tracked{*project.store_app_id, std::nullopt};
        const auto at = std::find(ids.begin(), ids.end(), *project.store_app_id);
        if (at != ids.end()) tracked.previous = static_cast<std::uint32_t>(at - ids.begin()) + 1;
        pace.tracked = std::move(tracked);
    }
    return pace;
}

struct FinishedSearch {
    std::size_t index = 0;
    MonoTime started;
    ApiResult<SnapshotOutcome> result;
};

// The phrase searches of one run, at most two at a time on threads of their own, handed back in
// the order they finish.
class SearchPool {
  public:
    SearchPool(const JobContext& ctx, std::int64_t project_id)
        : link_(ctx.token(), [this] { stop_.request_stop(); }),
          search_ctx_(ctx.engine(), ctx.job_id(), stop_.get_token(), project_id) {}
    ~SearchPool() { stop_and_drop(); }
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    const JobContext& search_context() const { return search_ctx_; }

    template <class F>
    void start(std::size_t index, F&& work) {
        std::lock_guard lock(mutex_);
        ++in_flight_;
        threads_.emplace(index, std::thread([this, index, work = std::forward<F>(work)]() mutable {
            FinishedSearch done{index, search_ctx_.engine().clock().monotonic(), {}};
            done.result = work(search_ctx_);
            std::lock_guard inner(mutex_);
            finished_.push_back(std::move(done));
            ready_.notify_all();
        }));
    }

    std::size_t in_flight() const {
        std::lock_guard lock(mutex_);
        return in_flight_;
    }

    // The next finished search; joins its thread.
    FinishedSearch next() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !finished_.empty(); });
        FinishedSearch done = std::move(finished_.front());
        finished_.pop_front();
        --in_flight_;
        auto thread = std::move(threads_.at(done.index));
        threads_.erase(done.index);
        lock.unlock();
        thread.join();
        return done;
    }

    // Stops the searches in flight at their next checkpoint and drops what they give.
    void stop_and_drop() {
        stop_.request_stop();
        std::map<std::size_t, std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& [index, thread] : threads) thread.join();
        std::lock_guard lock(mutex_);
        finished_.clear();
        in_flight_ = 0;
    }

  private:
    std::stop_source stop_;
    std::stop_callback<std::function<void()>> link_;
    JobContext search_ctx_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<FinishedSearch> finished_;
    std::map<std::size_t, std::thread> threads_;
    std::size_t in_flight_ = 0;
};

class CheckRun {
  public:
    CheckRun(const JobContext& ctx, const storage::ProjectRow& project,
             const CheckRunServices& services)
        : ctx_(ctx), engine_(ctx.engine()), project_(project), services_(services) {}

    // Searches every target; gives the stop reason when the run stopped early.
    std::optional<ApiError> search_all(const std::vector<CheckTarget>& targets,
                                       const std::shared_ptr<RecheckBudget>& budget,
                                       std::optional<UtcTime> fresh_since) {
        const std::uint32_t total = saturate_u32(targets.size());
        std::size_t main_left = 0;
        for (const auto& t : targets) main_left += iequals_ascii(t.country, project_.main_country);
        if (main_left == targets.size()) main_left = 0;

        SearchPool pool(ctx_, project_.id);
        std::size_t next = 0;
        std::uint32_t done = 0;
        const std::int64_t project_id = project_.id;
        auto start_next = [&] {
            const CheckTarget target = targets[next];
            const storage::ProjectRow project = project_;
            pool.start(next++, [target, project, budget, fresh_since,
                                project_id](const JobContext& sctx) -> ApiResult<SnapshotOutcome> {
                RecheckPace pace = VQ_TRY(prepare_search(sctx.engine(), project, target, budget));
                return take_serp_snapshot(sctx.engine(), sctx, project.store, target.country,
                                          target.phrase, std::span(&project_id, 1),
                                          std::move(pace), fresh_since);
            });
        };
        while (next < targets.size() && pool.in_flight() < kSearchesInFlight) start_next();

        while (pool.in_flight() > 0) {
            FinishedSearch finished = pool.next();
            const CheckTarget& target = targets[finished.index];
            ++done;
            const std::string note = upper_country(target.country) + " \u00b7 " + target.phrase;
            const CheckLogOutcome outcome = check_log_outcome(finished.result);
            const std::int64_t job_id = ctx_.job_id().value_or(0);
            if (!finished.result) {
                const ApiError& error = finished.result.error();
                write_check_log(engine_, job_id, project_.id, project_.store, target, outcome,
                                error.message, finished.started);
                if (error.code == codes::rate_limited || error.code == codes::cancelled) {
                    pool.stop_and_drop();
                    return error;
                }
                results_.last_error = error;
            } else {
                results_.counters.add(finished.result->stats);
                write_check_log(engine_, job_id, project_.id, project_.store, target, outcome,
                                std::nullopt, finished.started);
                results_.results.push_back({target.country, target.phrase, *finished.result});
                results_.market_results[target.country].push_back(finished.result->row);
            }
            if (main_left > 0 && iequals_ascii(target.country, project_.main_country)) {
                if (--main_left == 0) {
                    if (auto stop = measure_main_market()) {
                        pool.stop_and_drop();
                        return stop;
                    }
                }
            }
            if (auto reported = set_job_progress(ctx_, done, total, note); !reported) {
                pool.stop_and_drop();
                return reported.error();
            }
            if (next < targets.size()) start_next();
        }
        return std::nullopt;
    }

    // The markets not measured yet.
    ApiStatus measure_rest(bool stored_only) {
        std::map<std::string, std::vector<SnapshotRow>> rest;
        for (const auto& [country, pages] : results_.market_results) {
            if (std::find(results_.measured_markets.begin(), results_.measured_markets.end(),
                          country) == results_.measured_markets.end()) {
                rest.emplace(country, pages);
            }
        }
        if (rest.empty()) return {};
        return services_.measure_markets(ctx_, project_, rest, stored_only);
    }

    CheckRunResults& results() { return results_; }

  private:
    std::optional<ApiError> measure_main_market() {
        auto it = std::find_if(results_.market_results.begin(), results_.market_results.end(),
                               [&](const auto& entry) {
                                   return iequals_ascii(entry.first, project_.main_country);
                               });
        if (it == results_.market_results.end()) return std::nullopt;
        const std::map<std::string, std::vector<SnapshotRow>> main{*it};
        auto measured = services_.measure_markets(ctx_, project_, main, false);
        if (measured) {
            results_.measured_markets.push_back(it->first);
            announce_project(engine_, project_.id);
            return std::nullopt;
        }
        if (measured.error().code == codes::cancelled) return measured.error();
        log_event(LogLevel::info, kCheckRunTarget, "main market metrics left to the end of the run",
                  {{"error", measured.error().message}, {"project", std::to_string(project_.id)}});
        return std::nullopt;
    }

    const JobContext& ctx_;
    Engine& engine_;
    const storage::ProjectRow& project_;
    const CheckRunServices& services_;
    CheckRunResults results_;
};

}  // namespace

std::optional<std::string> check_run_summary(std::uint32_t rechecked, std::uint32_t unsure,
                                             std::uint32_t empty) {
    std::string summary;
    if (rechecked > 0) {
        summary = "Re-checked " + count_text(rechecked, "unstable search", "unstable searches");
        if (unsure > 0) summary += ", " + std::to_string(unsure) + " still unsure";
    }
    if (empty > 0) {
        if (!summary.empty()) summary += " \u00b7 ";
        summary += count_text(empty, "phrase", "phrases") +
                   " came back empty from the store; the last check is kept";
    }
    if (summary.empty()) return std::nullopt;
    return summary;
}

CheckRunServices default_check_run_services() {
    CheckRunServices s;
    s.refresh_listing = [](Engine& engine, const storage::ProjectRow& project) -> ApiStatus {
        return refresh_project_listing(engine, project);
    };
    s.fill_missing_phrases = fill_missing_phrases;
    // Density, autocomplete signals and the volume and difficulty estimates of each market.
    s.measure_markets = [](const JobContext& ctx, const storage::ProjectRow& project,
                           const std::map<std::string, std::vector<SnapshotRow>>& markets,
                           bool stored_only) -> ApiStatus {
        return estimate_run_markets(ctx.engine(), ctx, project, markets, stored_only);
    };
    // The check time and the change event; rank alerts, the audit score, ratings and the version
    // check join with the alerts.
    s.finish_check_run = [](const JobContext& ctx, const storage::ProjectRow& project,
                            const std::vector<PhraseCheckResult>&) -> ApiStatus {
        Engine& engine = ctx.engine();
        const UtcTime now = engine.clock().now();
        VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::set_project_checked_at(conn, project.id, now);
        }));
        refresh_listing_coverage(engine, project);
        announce_project(engine, project.id);
        return {};
    };
    return s;
}

ApiStatus run_check_job(const JobContext& ctx, std::int64_t project_id,
                        const std::optional<std::vector<std::string>>& markets, bool force,
                        bool unchecked_only, const CheckRunServices& services) {
    Engine& engine = ctx.engine();
    const MonoTime started = engine.clock().monotonic();
    const std::optional<UtcTime> fresh_since =
        force ? std::optional<UtcTime>(engine.clock().now()) : std::nullopt;

    const storage::ProjectRow project = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project(conn, project_id);
    }));

    if (project.kind == storage::ProjectKind::competitor) {
        if (auto refreshed = services.refresh_listing(engine, project); !refreshed) {
            log_event(LogLevel::info, kCheckRunTarget, "rival listing refresh failed",
                      {{"error", refreshed.error().message},
                       {"project", std::to_string(project.id)}});
        }
    }
    if (auto filled = services.fill_missing_phrases(ctx, project, markets); !filled) {
        if (filled.error().code == codes::cancelled) return unexpected(filled.error());
        log_event(LogLevel::warn, kCheckRunTarget, "could not fill missing phrases",
                  {{"project", std::to_string(project.id)}, {"error", filled.error().message}});
    }

    const auto pairs = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return detail::read_tracked_phrases(conn, project.id);
    }));
    std::vector<CheckTarget> targets;
    for (const auto& [country, phrase] : pairs) {
        if (markets && std::find(markets->begin(), markets->end(), country) == markets->end()) {
            continue;
        }
        targets.push_back({country, phrase});
    }
    if (unchecked_only) {
        targets = VQ_TRY(with_db(engine, [&](storage::Connection& conn)
                                             -> storage::StorageResult<std::vector<CheckTarget>> {
            std::vector<CheckTarget> unchecked;
            for (auto& t : targets) {
                const auto stored =
                    VQ_TRY(storage::read_latest_snapshot(conn, project.store, t.country, t.phrase));
                if (!stored) unchecked.push_back(std::move(t));
            }
            return unchecked;
        }));
        if (targets.empty()) return {};
    }
    targets = order_check_targets(std::move(targets), project.main_country);
    const std::uint32_t total = saturate_u32(targets.size());
    VQ_TRY(set_job_progress(ctx, 0, total));

    const auto budget = new_recheck_budget(targets.size());
    CheckRun run(ctx, project, services);
    const std::optional<ApiError> stopped = run.search_all(targets, budget, fresh_since);

    const auto summary =
        check_run_summary(budget->used.load(), budget->unsure.load(), budget->skipped.load());
    if (summary) {
        log_event(LogLevel::info, kCheckRunTarget, *summary,
                  {{"project", std::to_string(project.id)},
                   {"rechecked", std::to_string(budget->used.load())},
                   {"unsure", std::to_string(budget->unsure.load())},
                   {"empty", std::to_string(budget->skipped.load())}});
    }

    CheckRunResults& results = run.results();
    if (stopped) {
        VQ_TRY(run.measure_rest(true));
        report_check_run(engine, project.id, project.store, results.results.size(),
                         results.counters, started);
        return unexpected(*stopped);
    }
    VQ_TRY(set_job_progress(ctx, total, total, std::string("Calibrating difficulty")));
    VQ_TRY(run.measure_rest(false));
    report_check_run(engine, project.id, project.store, targets.size(), results.counters, started);
    if (summary) {
        VQ_TRY(set_job_progress(ctx, total, total, *summary));
    } else if (ctx.stop_requested()) {
        // The report would change nothing but the note; "Calibrating difficulty" stays.
        return unexpected(cancelled_error());
    }
    VQ_TRY(services.finish_check_run(ctx, project, results.results));
    if (results.results.empty() && results.last_error) return unexpected(*results.last_error);
    return {};
}

}  // namespace vorlaquin::engine
