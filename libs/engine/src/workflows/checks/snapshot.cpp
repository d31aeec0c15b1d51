#include "vorlaquin/engine/checks/snapshot.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/estimates.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/rules/estimates.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/store-google/completion.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kSnapshotTarget = "engine::workflows::check::snapshot";
constexpr std::size_t kSweepAt = 256;
constexpr std::uint32_t kTopLine = 10;
constexpr std::uint32_t kAbsentRank = 1000;
constexpr std::uint32_t kDefaultRechecks = 2;
constexpr std::chrono::milliseconds kRecheckDelay{3000};
constexpr auto kRecentWindow = std::chrono::days(7);

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t sum = std::uint64_t{a} + b;
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}

std::uint32_t saturate(std::size_t n) {
    return n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n);
}

std::string rank_text(std::optional<std::uint32_t> rank) {
    return rank ? std::to_string(*rank) : std::string("none");
}

std::string sample_text(const Sample& s) {
    return "Sample { rank: " + rank_text(s.rank) + ", omitted: " + std::to_string(s.omitted) +
           ", empty: " + (s.empty ? "true" : "false") + " }";
}

// The tracked app's previous rank as an optional of an optional: empty without a tracked app.
std::string previous_text(const std::optional<TrackedApp>& tracked) {
    if (!tracked) return "";
    return tracked->previous ? std::to_string(*tracked->previous) : std::string("none");
}

bool top_ten(std::uint32_t rank) {
    return rank <= kTopLine;
}

std::uint32_t rank_gap(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : b - a;
}

// Two samples agree when neither has the app, when one lacks it and the other ranks 11 or worse,
// or when both have it less than 10 apart on the same side of the top-10 line.
bool samples_agree(const Sample& a, const Sample& b) {
    if (!a.rank && !b.rank) return true;
    if (!a.rank) return !top_ten(*b.rank);
    if (!b.rank) return !top_ten(*a.rank);
    return rank_gap(*a.rank, *b.rank) <= 9 && top_ten(*a.rank) == top_ten(*b.rank);
}

std::uint32_t distance(const Sample& s, std::optional<std::uint32_t> previous) {
    return rank_gap(s.rank.value_or(kAbsentRank), previous.value_or(kAbsentRank));
}

ResponseChoice resolve(std::optional<std::uint32_t> previous, const Sample& first,
                       const Sample& second) {
    if (!notable_move(previous, second.rank)) return {true, false};
    if (samples_agree(first, second)) return {false, false};
    return {distance(second, previous) < distance(first, previous), true};
}

SearchStats search_stats_of(const SerpPage& page) {
    return SearchStats{1, 0, 0, page.details_cached, page.details_missing};
}

SearchStats completion_stats_of(const SerpPage& page, std::uint32_t planned) {
    const std::uint32_t batches = static_cast<std::uint32_t>(
        (planned + store_google::kDetailsBatchSize - 1) / store_google::kDetailsBatchSize);
    return SearchStats{0, batches, page.details_fetched, page.details_cached, page.details_failed};
}

SerpPage page_of(const SnapshotRow& row) {
    SerpPage page;
    page.phrase = row.phrase;
    page.country = row.country;
    page.store = row.store;
    page.result_ids = row.result_ids;
    page.results = row.top;
    page.day = row.day;
    page.checked_at = row.checked_at;
    return page;
}

void reset_strikes(const JobContext& ctx) {
    if (!job_paused_until(ctx)) ctx.store_pause_count().store(0);
}

void announce(Engine& engine, std::span<const std::int64_t> project_ids) {
    publish_state_changed(engine,
                          std::vector<std::int64_t>(project_ids.begin(), project_ids.end()));
}

void log_phrase(std::string_view message, const SerpPage& page) {
    log_event(LogLevel::info, kSnapshotTarget, message,
              {{"phrase", page.phrase}, {"country", page.country}});
}

}  // namespace

// ---- Records

void SearchStats::add(const SearchStats& other) {
    search_requests = saturating_add(search_requests, other.search_requests);
    detail_requests = saturating_add(detail_requests, other.detail_requests);
    details_fetched = saturating_add(details_fetched, other.details_fetched);
    details_cached = saturating_add(details_cached, other.details_cached);
}

bool RecheckBudget::take() {
    std::uint32_t left = allowance.load();
    do {
        if (left == 0) return false;
    } while (!allowance.compare_exchange_weak(left, left - 1));
    used.fetch_add(1);
    return true;
}

std::chrono::milliseconds recheck_delay(const Engine& engine) {
    const double factor = std::max(engine.throttle_pause_scale, 0.0);
    return std::chrono::milliseconds(
        static_cast<std::int64_t>(static_cast<double>(kRecheckDelay.count()) * factor));
}

RecheckPace pace_record(const Engine& engine) {
    RecheckPace pace;
    pace.delay = recheck_delay(engine);
    pace.budget = std::make_shared<RecheckBudget>(kDefaultRechecks);
    return pace;
}

Sample sample_of(const std::vector<std::string>& result_ids, const RecheckPace& pace) {
    Sample s;
    s.empty = result_ids.empty();
    if (pace.tracked) s.rank = rules::rank_in_results(result_ids, pace.tracked->app_id);
    for (const auto& id : pace.watched) {
        if (std::find(result_ids.begin(), result_ids.end(), id) == result_ids.end()) ++s.omitted;
    }
    return s;
}

bool notable_move(std::optional<std::uint32_t> previous, std::optional<std::uint32_t> now) {
    if (previous && now) {
        return rank_gap(*previous, *now) >= 10 || top_ten(*previous) != top_ten(*now);
    }
    if (previous) return top_ten(*previous);
    if (now) return top_ten(*now);
    return false;
}

ResponseChoice choose_response(const std::optional<TrackedApp>& tracked, const Sample& first,
                               const Sample& second) {
    if (!tracked) {
        if (second.empty && !first.empty) return {false, false};
        return {second.omitted < first.omitted, false};
    }
    const std::optional<std::uint32_t> previous = tracked->previous;
    if (second.empty && !first.empty) return {false, notable_move(previous, first.rank)};
    if (first.rank && second.rank && notable_move(previous, first.rank)) {
        return resolve(previous, first, second);
    }
    if (first.omitted != second.omitted) {
        const bool second_better = second.omitted < first.omitted;
        const Sample& best = second_better ? second : first;
        const Sample& worst = second_better ? first : second;
        bool unsure = false;
        if (notable_move(previous, best.rank)) {
            if (!best.rank) {
                unsure = worst.rank.has_value();
            } else {
                unsure = !worst.rank || rank_gap(*best.rank, *worst.rank) >= 10 ||
                         top_ten(*best.rank) != top_ten(*worst.rank);
            }
        }
        return {second_better, unsure};
    }
    return resolve(previous, first, second);
}

// ---- The per-search lock

bool SearchLock::acquire(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!freed_.wait(lock, stop, [&] { return !held_; })) return false;
    held_ = true;
    return true;
}

void SearchLock::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    freed_.notify_all();
}

SearchKey search_key(Store store, std::string_view country, std::string_view phrase) {
    return {ascii_lower(country), store, unicode_lower(trim_unicode(phrase))};
}

std::shared_ptr<SearchLock> SearchLocks::lock_for(const SearchKey& key) {
    std::lock_guard lock(mutex_);
    if (auto it = locks_.find(key); it != locks_.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    if (locks_.size() >= kSweepAt) {
        std::erase_if(locks_, [](const auto& entry) { return entry.second.expired(); });
    }
    auto created = std::make_shared<SearchLock>();
    locks_.insert_or_assign(key, created);
    return created;
}

std::size_t SearchLocks::size() const {
    std::lock_guard lock(mutex_);
    return locks_.size();
}

std::shared_ptr<SearchLocks> new_search_locks() {
    return std::make_shared<SearchLocks>();
}

std::shared_ptr<SearchLock> search_lock(SearchLocks& registry, const SearchKey& key) {
    return registry.lock_for(key);
}

// ---- Steps

ApiStatus job_checkpoint(const JobContext& ctx) {
    if (auto until = job_paused_until(ctx)) return job_sleep_until(ctx, *until);
    if (ctx.stop_requested()) return unexpected(cancelled_error());
    return {};
}

ApiStatus cancellable_pause(const JobContext& ctx, std::chrono::milliseconds delay) {
    if (!ctx.engine().clock().sleep_for(delay, ctx.token())) {
        return unexpected(cancelled_error());
    }
    return {};
}

ApiResult<PagedSearch> search_store_paced(Engine& engine, const JobContext& ctx, Store store,
                                          std::string_view country, std::string_view phrase) {
    for (;;) {
        VQ_TRY(job_checkpoint(ctx));
        auto searched = store_search(engine.store_clients, store, country, phrase, ctx.token());
        if (!searched && ctx.stop_requested()) return unexpected(cancelled_error());
        if (searched) {
            reset_strikes(ctx);
            // Filed under the engine's local date of the search, the day every reader asks for.
            searched->day = local_day(engine, searched->checked_at);
            SearchStats stats = search_stats_of(*searched);
            return PagedSearch{std::move(*searched), stats};
        }
        if (!searched.error().throttled) return unexpected(std::move(searched.error().error));
        VQ_TRY(pause_for_store_throttling(ctx, searched.error().error.message));
    }
}

ApiResult<SnapshotRow> save_serp_snapshot(Engine& engine, const SerpPage& page, bool estimate,
                                          bool unsure) {
    std::optional<storage::SnapshotEstimate> made;
    if (estimate && page.store == Store::google) made = play_page_estimate(engine, page);
    const storage::SnapshotWrite write{page.store,       page.country,  page.phrase,    page.day,
                                       &page.result_ids, &page.results, page.checked_at};
    return with_db(engine, [&](storage::Connection& conn) {
        return storage::save_serp_snapshot(conn, write, made, unsure);
    });
}

ApiResult<CompletedRow> complete_play_details(Engine& engine, const JobContext& ctx,
                                              const SnapshotRow& row, bool unsure,
                                              std::span<const std::int64_t> project_ids) {
    for (;;) {
        VQ_TRY(job_checkpoint(ctx));
        SerpPage page = page_of(row);
        SearchStats stats;
        if (row.store == Store::google) {
            ApiError failure;
            bool failed = false;
            const rules::MarketInfo* market = rules::find_market(Store::google, row.country);
            if (market == nullptr) {
                failure = api_error_invalid_input("unknown market \"" + row.country + "\"");
                failed = true;
            } else {
                const auto& client = *engine.store_clients.play_store;
                const std::uint32_t planned =
                    saturate(store_google::plan_completion(client.config().details_depth,
                                                           client.details_store(), page.phrase,
                                                           page.results, market->searchLanguage)
                                 .missing.size());
                auto completed = store_google::play_details_batch(
                    client, page, market->searchLanguage, ctx.token());
                if (!completed && ctx.stop_requested()) return unexpected(cancelled_error());
                if (completed) {
                    page = std::move(*completed);
                    stats = completion_stats_of(page, planned);
                } else {
                    failure = store_google_error_to_api(std::move(completed).error());
                    if (failure.code == codes::rate_limited) {
                        VQ_TRY(pause_for_store_throttling(ctx, failure.message));
                        continue;
                    }
                    failed = true;
                }
            }
            if (failed) {
                log_event(LogLevel::warn, kSnapshotTarget, "details incomplete; ranks kept",
                          {{"phrase", row.phrase}, {"error", failure.message}});
                return CompletedRow{row, SearchStats{}};
            }
        }
        reset_strikes(ctx);
        SnapshotRow saved = VQ_TRY(save_serp_snapshot(engine, page, true, unsure));
        announce(engine, project_ids);
        return CompletedRow{std::move(saved), stats};
    }
}

ApiResult<bool> snapshot_unsure_today(Engine& engine, const SnapshotRow& row) {
    const auto counts = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_result_counts(conn, row.store, row.country, row.phrase, row.day,
                                           row.day);
    }));
    return !counts.empty() && counts.front().unsure;
}

// ---- The snapshot

namespace {

struct SnapshotRun {
    Engine& engine;
    const JobContext& ctx;
    Store store;
    std::string_view country;
    std::string phrase;
    RecheckPace pace;
    SearchStats stats;

    ApiResult<PagedSearch> search() {
        auto found = search_store_paced(engine, ctx, store, country, phrase);
        if (found) stats.add(found->stats);
        return found;
    }

    ApiResult<PagedSearch> recheck() {
        VQ_TRY(cancellable_pause(ctx, pace.delay));
        return search();
    }

    // Step 7: an empty first response. Gives the response to go on with and whether it still
    // needs the suspicion check; an error when nothing may be stored.
    ApiResult<std::pair<PagedSearch, bool>> settle_empty(PagedSearch first, Day today) {
        const bool had_recent = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            const Day from = today - kRecentWindow;
            return storage::has_results_between(conn, store, country, phrase, from, today);
        }));
        const std::uint32_t planned = had_recent ? 2 : 1;
        std::uint32_t confirmations = 0;
        for (std::uint32_t attempt = 0; attempt < planned; ++attempt) {
            if (!pace.budget->take()) {
                log_phrase("empty answer not re-checked (run allowance used up)", first.page);
                break;
            }
            PagedSearch again = VQ_TRY(recheck());
            if (again.page.result_ids.empty()) {
                ++confirmations;
                continue;
            }
            log_phrase("empty answer; the re-check has results", first.page);
            return std::pair{std::move(again), true};
        }
        if (confirmations > 0 && !had_recent) return std::pair{std::move(first), false};
        pace.budget->skipped.fetch_add(1);
        log_event(LogLevel::warn, kSnapshotTarget, "empty answer; nothing saved today",
                  {{"phrase", phrase},
                   {"country", first.page.country},
                   {"had_recent_results", had_recent ? "true" : "false"},
                   {"confirmations", std::to_string(confirmations)}});
        return unexpected(api_error(codes::store_error,
                                    "The store answered with no results; the last check is kept"));
    }

    // Step 8: a response with results. Gives the response to keep and its unsure flag.
    ApiResult<std::pair<PagedSearch, bool>> settle_suspicion(PagedSearch first) {
        const Sample s1 = sample_of(first.page.result_ids, pace);
        const bool notable = pace.tracked && notable_move(pace.tracked->previous, s1.rank);
        if (s1.omitted == 0 && !notable) return std::pair{std::move(first), false};
        if (!pace.budget->take()) {
            if (notable) pace.budget->unsure.fetch_add(1);
            log_phrase("suspicious answer not re-checked (run allowance used up)", first.page);
            return std::pair{std::move(first), notable};
        }
        auto again = recheck();
        if (!again) {
            const std::string& code = again.error().code;
            if (code == codes::rate_limited || code == codes::cancelled) {
                return unexpected(std::move(again).error());
            }
            log_event(LogLevel::info, kSnapshotTarget, "re-check failed; keeping the first search",
                      {{"phrase", phrase}, {"error", again.error().message}});
            if (notable) pace.budget->unsure.fetch_add(1);
            return std::pair{std::move(first), notable};
        }
        const Sample s2 = sample_of(again->page.result_ids, pace);
        const ResponseChoice choice = choose_response(pace.tracked, s1, s2);
        if (choice.unsure) pace.budget->unsure.fetch_add(1);
        log_event(LogLevel::info, kSnapshotTarget, "suspicious answer re-checked",
                  {{"phrase", phrase},
                   {"country", first.page.country},
                   {"previous", previous_text(pace.tracked)},
                   {"first", sample_text(s1)},
                   {"second", sample_text(s2)},
                   {"keep_second", choice.keep_second ? "true" : "false"},
                   {"unsure", choice.unsure ? "true" : "false"}});
        if (choice.keep_second) return std::pair{std::move(*again), choice.unsure};
        return std::pair{std::move(first), choice.unsure};
    }
};

void log_checked(Store store, const SnapshotRow& row, const SearchStats& stats) {
    const std::uint64_t looked = std::uint64_t{stats.details_fetched} + stats.details_cached;
    const std::string requests =
        std::to_string(std::uint64_t{stats.search_requests} + stats.detail_requests);
    const std::string store_name(store_wire_name(store));
    if (looked == 0) {
        // No details were looked up: the hit rate is left out.
        log_event(LogLevel::info, kSnapshotTarget, "phrase checked",
                  {{"store", store_name},
                   {"country", row.country},
                   {"phrase", row.phrase},
                   {"requests", requests},
                   {"cache_hits", std::to_string(stats.details_cached)}});
        return;
    }
    log_event(LogLevel::info, kSnapshotTarget, "phrase checked",
              {{"store", store_name},
               {"country", row.country},
               {"phrase", row.phrase},
               {"requests", requests},
               {"cache_hits", std::to_string(stats.details_cached)},
               {"hit_rate", std::to_string(static_cast<double>(stats.details_cached) /
                                           static_cast<double>(looked))}});
}

}  // namespace

ApiResult<SnapshotOutcome> take_serp_snapshot(Engine& engine, const JobContext& ctx, Store store,
                                              std::string_view country, std::string_view phrase,
                                              std::span<const std::int64_t> project_ids,
                                              std::optional<RecheckPace> pace,
                                              std::optional<UtcTime> fresh_since) {
    if (ctx.stop_requested()) return unexpected(cancelled_error());
    const auto lock = search_lock(*engine.search_locks, search_key(store, country, phrase));
    if (!lock->acquire(ctx.token())) return unexpected(cancelled_error());
    struct Release {
        SearchLock& held;
        ~Release() { held.release(); }
    } release{*lock};

    const Day today = local_today(engine);
    const std::string trimmed(trim_unicode(phrase));

    // Reuse today's row unless it is older than the caller's fresh-since instant.
    auto found = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_snapshot_on_day(conn, store, country, trimmed, today);
    }));
    if (found && (!fresh_since || found->checked_at >= *fresh_since)) {
        SnapshotOutcome outcome;
        outcome.reused = true;
        outcome.unsure = VQ_TRY(snapshot_unsure_today(engine, *found));
        if (found->store == Store::google && !found->volume && !found->result_ids.empty()) {
            CompletedRow done =
                VQ_TRY(complete_play_details(engine, ctx, *found, outcome.unsure, project_ids));
            outcome.stats = done.stats;
            outcome.missing_details = done.stats.details_missing;
            outcome.stats.details_missing = 0;
            found = std::move(done.row);
        }
        outcome.row = std::move(*found);
        return outcome;
    }

    SnapshotRun run{
        engine, ctx, store, country, trimmed, pace ? std::move(*pace) : pace_record(engine), {}};
    PagedSearch kept = VQ_TRY(run.search());
    bool unsure = false;
    bool check_suspicion = true;
    if (kept.page.result_ids.empty()) {
        std::tie(kept, check_suspicion) = VQ_TRY(run.settle_empty(std::move(kept), today));
    }
    if (check_suspicion) std::tie(kept, unsure) = VQ_TRY(run.settle_suspicion(std::move(kept)));

    const bool details_left = kept.stats.details_missing > 0;
    SnapshotRow row = VQ_TRY(save_serp_snapshot(engine, kept.page, !details_left, unsure));
    announce(engine, project_ids);

    SnapshotOutcome outcome;
    if (details_left || store == Store::google) {
        CompletedRow done = VQ_TRY(complete_play_details(engine, ctx, row, unsure, project_ids));
        run.stats.add(done.stats);
        outcome.missing_details = done.stats.details_missing;
        row = std::move(done.row);
    }
    log_checked(store, row, run.stats);
    outcome.row = std::move(row);
    outcome.stats = run.stats;
    outcome.stats.details_missing = 0;
    outcome.unsure = unsure;
    return outcome;
}

}  // namespace vorlaquin::engine
