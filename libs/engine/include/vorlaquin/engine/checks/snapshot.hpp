// The search snapshot: today's stored store response for one search (store, country, phrase), the
// only road by which the rank check, the optimizer's phrase measurement and the market density get
// a search result.
//
// A search is made at most once per local day for all callers: concurrent calls for one search take
// turns on its per-search lock (`SearchLocks`) and a call that finds a row of today reuses it. An
// empty or suspicious response is searched again after a pause while the run's re-check budget
// lasts; two disagreeing responses are settled by `choose_response` and stored as unsure. An empty
// response that cannot be confirmed is not stored: the newest stored row stays the last good one.
//
// Everything here blocks the calling job thread; waits run on the engine clock and end early with
// `cancelled` "stopped" when the job is stopped. The database lock is taken for one step at a time
// and never across a store request or a wait.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/stores/store_clients.hpp"
#include "vorlaquin/storage/serp_snapshot.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// A stored `serp_snapshots` row as read back: the page, its id, volume and difficulty.
using SnapshotRow = storage::SerpSnapshot;
// One result page in memory, as the store search gives it.
using SerpPage = Serp;

// The counters of one store search, summed per call and per run: store search requests, details
// requests, app details read from the network, app details taken from the caches, and apps still
// without details. `add` sums the first four; the last is the state after the latest step.
struct SearchStats {
    std::uint32_t search_requests = 0;
    std::uint32_t detail_requests = 0;
    std::uint32_t details_fetched = 0;
    std::uint32_t details_cached = 0;
    std::uint32_t details_missing = 0;

    void add(const SearchStats& other);
    bool operator==(const SearchStats&) const = default;
};

// The re-check allowance shared by every search of one rank check run.
struct RecheckBudget {
    std::atomic<std::uint32_t> allowance{0};
    std::atomic<std::uint32_t> used{0};
    std::atomic<std::uint32_t> unsure{0};
    std::atomic<std::uint32_t> skipped{0};

    explicit RecheckBudget(std::uint32_t start) : allowance(start) {}
    // Takes one unit of the allowance (compare-and-swap, never below 0) and counts it as used.
    bool take();
};

// The app whose rank the caller is after, with its 1-based rank in the caller's reference row
// (none when it was not among the results).
struct TrackedApp {
    std::string app_id;
    std::optional<std::uint32_t> previous;
};

// How one search is re-checked: apps expected in the response, the tracked app, the pause before
// each re-check and the run's budget.
struct RecheckPace {
    std::vector<std::string> watched;
    std::optional<TrackedApp> tracked;
    std::chrono::milliseconds delay{0};
    std::shared_ptr<RecheckBudget> budget;
};

// The default pace of a caller without one: nothing watched or tracked, 3 s times the engine's
// pace factor (a negative factor counts as 0), and a budget of 2 re-checks of its own.
RecheckPace pace_record(const Engine& engine);
// 3 s times the engine's pace factor.
std::chrono::milliseconds recheck_delay(const Engine& engine);

// The signal of one response.
struct Sample {
    std::optional<std::uint32_t> rank;  // the tracked app's 1-based place
    std::uint64_t omitted = 0;          // watched apps missing from the response
    bool empty = false;

    bool operator==(const Sample&) const = default;
};

Sample sample_of(const std::vector<std::string>& result_ids, const RecheckPace& pace);

struct ResponseChoice {
    bool keep_second = false;
    bool unsure = false;

    bool operator==(const ResponseChoice&) const = default;
};

// Which of a response and its re-check to keep, and whether the kept one is trusted.
ResponseChoice choose_response(const std::optional<TrackedApp>& tracked, const Sample& first,
                               const Sample& second);

// Whether the tracked app's rank moved enough to doubt the response (see choose_response).
bool notable_move(std::optional<std::uint32_t> previous, std::optional<std::uint32_t> now);

// What one search snapshot gives its caller.
struct SnapshotOutcome {
    SnapshotRow row;
    SearchStats stats;
    std::uint32_t missing_details = 0;
    bool unsure = false;
    bool reused = false;
};

// ---- The per-search lock

// A lock whose wait ends when the waiter's stop token fires.
class SearchLock {
  public:
    // False when `stop` fired before the lock was free.
    bool acquire(std::stop_token stop);
    void release();

  private:
    std::mutex mutex_;
    std::condition_variable_any freed_;
    bool held_ = false;
};

// (country lower-cased in ASCII, store, phrase trimmed and lower-cased with full Unicode mapping)
using SearchKey = std::tuple<std::string, Store, std::string>;
SearchKey search_key(Store store, std::string_view country, std::string_view phrase);

// The engine's registry of per-search locks: weak handles by search key, swept of dead entries
// when an insertion finds 256 or more.
class SearchLocks {
  public:
    std::shared_ptr<SearchLock> lock_for(const SearchKey& key);
    std::size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::map<SearchKey, std::weak_ptr<SearchLock>> locks_;
};

std::shared_ptr<SearchLocks> new_search_locks();
std::shared_ptr<SearchLock> search_lock(SearchLocks& registry, const SearchKey& key);

// ---- The snapshot

// Today's stored response of the search; see the header comment. `fresh_since`: a row of today
// counts only when checked at or after it. `project_ids`: boards announced as changed.
ApiResult<SnapshotOutcome> take_serp_snapshot(Engine& engine, const JobContext& ctx, Store store,
                                              std::string_view country, std::string_view phrase,
                                              std::span<const std::int64_t> project_ids,
                                              std::optional<RecheckPace> pace,
                                              std::optional<UtcTime> fresh_since);

// The unsure flag stored for the row's search and day (false when none).
ApiResult<bool> snapshot_unsure_today(Engine& engine, const SnapshotRow& row);

// ---- Its steps

// Waits out the job's store pause; `cancelled` "stopped" when the job was stopped.
ApiStatus job_checkpoint(const JobContext& ctx);
// Waits `delay` on the engine clock unless the job is stopped first.
ApiStatus cancellable_pause(const JobContext& ctx, std::chrono::milliseconds delay);

struct PagedSearch {
    SerpPage page;
    SearchStats stats;
};
// One store search with the job's checkpoint and throttle pauses; the page's day is the engine's
// local date of the search.
ApiResult<PagedSearch> search_store_paced(Engine& engine, const JobContext& ctx, Store store,
                                          std::string_view country, std::string_view phrase);

// Writes the page as the row of its day, with the Google Play estimate when `estimate` is set,
// its result count and its unsure flag, in one savepoint under the database lock.
ApiResult<SnapshotRow> save_serp_snapshot(Engine& engine, const SerpPage& page, bool estimate,
                                          bool unsure);

struct CompletedRow {
    SnapshotRow row;
    SearchStats stats;
};
// Completes the Google Play details of a written row and writes it again (an App Store row is
// written again unchanged); a details failure other than throttling keeps the row as it was.
ApiResult<CompletedRow> complete_play_details(Engine& engine, const JobContext& ctx,
                                              const SnapshotRow& row, bool unsure,
                                              std::span<const std::int64_t> project_ids);

}  // namespace vorlaquin::engine
