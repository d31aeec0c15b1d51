// The local copy of a project's store analytics: daily impressions, product page views and
// downloads per traffic source and country, plus the state of the last analytics sync and of the
// one-time App Store Connect history back-fill. Each record's `seen` list names the reports
// already folded into the daily rows, so none is counted twice.
//
// Operations run on the connection the caller holds. Adds are all or nothing (their own
// savepoint, nested in the caller's). Failures are StorageError `Database`: statement failures
// (the table refuses a source outside 1 to 32 characters and a country over 64) and stored days or
// `seen` texts that cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct StoreAnalyticsRow {
    Day day;
    std::string source;   // traffic source id: search, browse, web_referrer, app_referrer, ...
    std::string country;  // lower-case code, or empty for figures not split by country
    std::uint64_t impressions = 0;
    std::uint64_t page_views = 0;
    std::uint64_t downloads = 0;

    bool operator==(const StoreAnalyticsRow&) const = default;
};

// The `state` texts belong to the analytics sync; they are stored as given.
struct AnalyticsSyncState {
    std::string state;
    std::optional<std::string> message;
    std::vector<std::string> seen;
    UtcTime synced_at;

    bool operator==(const AnalyticsSyncState&) const = default;
};

struct AnalyticsBackfill {
    std::string state;
    std::optional<std::string> request_id;
    std::optional<Day> cutoff_day;  // fixed at the first ingest
    std::vector<std::string> seen;
    std::optional<std::string> message;
    UtcTime requested_at;
    UtcTime checked_at;

    bool operator==(const AnalyticsBackfill&) const = default;
};

inline constexpr std::string_view store_analytics_columns =
    "day, source, country, impressions, page_views, downloads";

StorageResult<StoreAnalyticsRow> store_analytics_from_row(const Row& row, int first = 0);

// Adds the rows' counts to what is stored for their keys (counts above the largest signed 64-bit
// value are stored as that value).
Status add_store_analytics(Connection& conn, std::int64_t project_id,
                           const std::vector<StoreAnalyticsRow>& rows);
// Drops the project's rows from `from` to `to` (both included), then adds `rows`, all or nothing.
Status replace_store_analytics(Connection& conn, std::int64_t project_id, Day from, Day to,
                               const std::vector<StoreAnalyticsRow>& rows);
// Adds the rows and stores the back-fill record together.
Status add_backfill_store_analytics(Connection& conn, std::int64_t project_id,
                                    const std::vector<StoreAnalyticsRow>& rows,
                                    const AnalyticsBackfill& backfill);
// Rows from `from` to `to` (both included), by day, source, country.
StorageResult<std::vector<StoreAnalyticsRow>> list_store_analytics(Connection& conn,
                                                                   std::int64_t project_id,
                                                                   Day from, Day to);
StorageResult<std::optional<Day>> read_latest_analytics_day(Connection& conn,
                                                            std::int64_t project_id);
StorageResult<std::optional<Day>> read_earliest_analytics_day(Connection& conn,
                                                              std::int64_t project_id);
// Deletes the daily rows and the sync state together (a sync state whose `seen` list outlived its
// rows would keep those reports from ever being added again); the back-fill record stays.
Status clear_store_analytics(Connection& conn, std::int64_t project_id);
StorageResult<std::optional<AnalyticsSyncState>> read_analytics_sync(Connection& conn,
                                                                     std::int64_t project_id);
Status save_analytics_sync(Connection& conn, std::int64_t project_id,
                           const AnalyticsSyncState& sync);
Status insert_analytics_backfill(Connection& conn, std::int64_t project_id,
                                 const AnalyticsBackfill& backfill);
StorageResult<std::optional<AnalyticsBackfill>> read_analytics_backfill(Connection& conn,
                                                                        std::int64_t project_id);

}  // namespace vorlaquin::storage
