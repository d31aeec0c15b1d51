// Background refresh: the scheduler steps that keep store data fresh without the user asking.
// Each only decides what is due and queues background jobs (never manual, twin rules apply), at
// most a few per tick so manual jobs keep going first: the popularity readings once after an
// update of the application, the console reviews of the user's own apps (two per tick), the Apple
// Ads search-term reports (two per tick) and the reviews of the rivals of the user's own apps (one
// project per tick). `refresh_and_maintain` ends with the daily maintenance.
//
// All steps run on the scheduler's thread; each database read takes the engine's database lock for
// that read only, and queueing takes it again inside the queueing operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/scheduler/services.hpp"
#include "vorlaquin/storage/console_reports.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kPopularityMarkerKey = "popularity.refreshed_version";
// The marker of the current popularity scoring; a stored marker of another text refreshes once.
inline constexpr std::string_view kPopularityMarker = "0.10.0";
inline constexpr std::size_t kReviewSyncsPerTick = 2;
inline constexpr std::size_t kSearchTermRefreshesPerTick = 2;

// Once per marker: with an Apple Ads source registered, one `popularity` job per App Store
// project (any kind); then the marker is written. An error leaves the marker unwritten, so the
// next tick tries again.
ApiStatus refresh_popularity_after_update(Engine& engine);

// `review_sync` for the user's own apps with a console account and a store app id that were never
// synced or not for a day; gives the number of new jobs (at most two).
ApiResult<std::size_t> queue_review_syncs(Engine& engine);

// The search-term refreshes, then the rival-reviews refresh, then `apply_retention` and, when it
// succeeded, `optimize_database`; the result is that of the maintenance.
ApiStatus refresh_and_maintain(Engine& engine, const SchedulerServices& services);

// One due refresh of an Apple Ads search-term report.
struct DueSearchTermRefresh {
    std::int64_t project_id = 0;
    UtcTime checked_at;
    std::uint32_t days = 0;
    friend bool operator==(const DueSearchTermRefresh&, const DueSearchTermRefresh&) = default;
};

// Pure: each report is due a day after its last check, or a week after when its last fetch found
// no campaigns; sorted by check time, project id, then days.
std::vector<DueSearchTermRefresh> due_search_term_refreshes(
    const std::vector<std::pair<std::int64_t, storage::SearchTermReport>>& reports, UtcTime now);

// With an Apple Ads account: `search_terms` for the due reports of the user's own App Store apps
// with a numeric store app id, until two new jobs are queued. Never fails: errors are logged
// ("search-terms refresh not queued"). Gives the number of new jobs.
std::size_t queue_search_term_refreshes(Engine& engine);

// For the first own app whose public reviews in its main market were fetched more than a week ago
// and one of whose rivals has fetched reviews there: `rival_reviews` for its main country. At most
// one project per tick, whether a job was queued or a twin existed. Never fails: errors are logged
// ("rival reviews refresh not queued"). Gives whether a project was handled.
bool queue_rival_reviews_refresh(Engine& engine, const SchedulerServices& services);

}  // namespace vorlaquin::engine
