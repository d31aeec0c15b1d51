// The SERP snapshots repository: one stored search per store, country, phrase and local day
// (`serp_snapshots`), at once the rank history of every tracked phrase and the day's cache of
// search results, with the estimates made from it and where they came from; and the rank check's
// log (`check_log`).
//
// Every operation runs one statement on the connection the caller holds. Countries go through
// `validate_country` (InvalidInput before any statement runs); phrases are trimmed of Unicode white
// space and match without regard to ASCII case; days are the caller's local dates (nothing here
// reads the clock). A stored row that cannot be read fails the read with `Database`; lists fail whole.
//
// Saving a search: `save_serp_snapshot` writes the row, its estimate, its result count and its
// unsure flag in one savepoint. The single steps (`upsert_snapshot`, `read_snapshot_on_day`,
// `save_snapshot_estimate`, `save_result_count`) stay for code that fixes one part of a row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/storage/serp_snapshot.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

// How one rank-check lookup ended: searched at the store, taken from the day's stored snapshot,
// failed, or stopped by the store's rate limit. Written to the check log only.
enum class CheckOutcome { fetched, cached, failed, rate_limited };

template <>
struct EnumText<CheckOutcome> {
    static constexpr std::array<std::string_view, 4> words{"fetched", "cached", "failed",
                                                           "rate_limited"};
    static constexpr std::string_view unknown = "unknown CheckOutcome value '{}'";
};

struct ResultCountDay {
    Day day;
    std::optional<std::uint32_t> result_count;  // none on rows stored before it was recorded
    bool unsure = false;

    bool operator==(const ResultCountDay&) const = default;
};

// A project's tracked term with its newest snapshot.
struct TermSnapshot {
    std::int64_t keyword_id = 0;
    std::string country;
    SerpSnapshot snapshot;

    bool operator==(const TermSnapshot&) const = default;
};

// The id list in force on a day: that day's search, or the last one before it.
struct DayResultIds {
    Day day;
    std::vector<std::string> result_ids;

    bool operator==(const DayResultIds&) const = default;
};

// The six estimate columns of a day's row exactly as stored. A provenance counts as recorded only
// when metrics version, confidence, inputs and time are all present and confidence and inputs
// parse (`parse_confidence`, `parse_estimate_inputs`).
struct StoredEstimate {
    std::optional<std::uint32_t> metrics_version;
    std::optional<std::uint32_t> bundle_version;
    std::optional<std::string> confidence;
    std::optional<std::string> inputs;
    std::optional<std::int64_t> computed_at_ms;
    std::optional<std::string> scoring_fp;

    bool operator==(const StoredEstimate&) const = default;
};

// ---- Writes

// Inserts the day's search, or replaces an existing one's lists, numbers and check time and clears
// its provenance; a replaced row keeps its id, phrase text, result count and unsure flag.
Status upsert_snapshot(Connection& conn, Store store, std::string_view country,
                       std::string_view phrase, Day day, const std::vector<std::string>& result_ids,
                       const std::vector<AppSummary>& top, std::optional<std::uint8_t> volume,
                       std::optional<std::uint8_t> difficulty, UtcTime checked_at);
// Writes both numbers (absent ones as NULL) with their provenance. InvalidInput "metric must be
// 0..=100" for a number above 100 (nothing written); NotFound "snapshot {id}" for a missing row.
Status save_snapshot_estimate(Connection& conn, std::int64_t id, std::optional<std::uint8_t> volume,
                              std::optional<std::uint8_t> difficulty,
                              const EstimateProvenance& provenance, UtcTime computed_at);
// The length of the store's result list (saturated to 32 bits) and the unsure flag.
Status save_result_count(Connection& conn, std::int64_t id, std::uint64_t result_count,
                         bool unsure);

// A volume and difficulty estimate with its provenance, as `save_snapshot_estimate` writes it.
struct SnapshotEstimate {
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    EstimateProvenance provenance;
    UtcTime computed_at;
};

// One search result page to be stored as the row of its day.
struct SnapshotWrite {
    Store store = Store::apple;
    std::string_view country;
    std::string_view phrase;
    Day day;
    const std::vector<std::string>* result_ids = nullptr;  // required
    const std::vector<AppSummary>* top = nullptr;          // required
    UtcTime checked_at;
};

// Writes the page as the row of its day (replacing that day's lists and clearing its estimate),
// then the estimate when given, then the result count and the unsure flag, all inside one
// savepoint: a failure leaves the row as it was before the call. Gives the stored row with the
// estimate's numbers. InvalidInput for a bad country, "phrase must not be empty" for a blank phrase
// and "metric must be 0..=100"; NotFound "snapshot {phrase}" when the row cannot be read back.
StorageResult<SerpSnapshot> save_serp_snapshot(Connection& conn, const SnapshotWrite& page,
                                               const std::optional<SnapshotEstimate>& estimate,
                                               bool unsure);

// ---- Single rows (none when nothing matches)

StorageResult<std::optional<SerpSnapshot>> read_latest_snapshot(Connection& conn, Store store,
                                                                std::string_view country,
                                                                std::string_view phrase);
StorageResult<std::optional<SerpSnapshot>> read_snapshot_on_day(Connection& conn, Store store,
                                                                std::string_view country,
                                                                std::string_view phrase, Day day);
// The newest row strictly before `day`.
StorageResult<std::optional<SerpSnapshot>> read_previous_snapshot(Connection& conn, Store store,
                                                                  std::string_view country,
                                                                  std::string_view phrase, Day day);
// The same, skipping rows flagged unsure.
StorageResult<std::optional<SerpSnapshot>> read_previous_sure_snapshot(
    Connection& conn, Store store, std::string_view country, std::string_view phrase, Day day);
StorageResult<std::optional<DayResultIds>> read_result_ids_as_of(Connection& conn, Store store,
                                                                 std::string_view country,
                                                                 std::string_view phrase, Day day);
StorageResult<std::optional<StoredEstimate>> read_snapshot_estimate(Connection& conn, Store store,
                                                                    std::string_view country,
                                                                    std::string_view phrase,
                                                                    Day day);

// ---- Lists

// Up to `limit` rows before `day` that are not flagged unsure, newest first.
StorageResult<std::vector<SerpSnapshot>> list_previous_sure_snapshots(Connection& conn, Store store,
                                                                      std::string_view country,
                                                                      std::string_view phrase,
                                                                      Day day, std::uint32_t limit);
// Per tracked term of the project in one of its markets, its newest snapshot; ordered by keyword
// id, then market position. Terms never searched give no row.
StorageResult<std::vector<TermSnapshot>> read_latest_serps(Connection& conn,
                                                           std::int64_t project_id);
// Days from `from` to `to`, both included, in day order.
StorageResult<std::vector<ResultCountDay>> list_result_counts(Connection& conn, Store store,
                                                              std::string_view country,
                                                              std::string_view phrase, Day from,
                                                              Day to);
// One id list per stored day of the window, oldest first.
StorageResult<std::vector<std::vector<std::string>>> list_result_ids_between(
    Connection& conn, Store store, std::string_view country, std::string_view phrase, Day from,
    Day to);
// Whether the window holds at least one non-empty result list.
StorageResult<bool> has_results_between(Connection& conn, Store store, std::string_view country,
                                        std::string_view phrase, Day from, Day to);
// The app lists of the market's searches checked at or after `since`, newest first.
StorageResult<std::vector<std::vector<AppSummary>>> list_recent_tops(Connection& conn, Store store,
                                                                     std::string_view country,
                                                                     UtcTime since,
                                                                     std::uint32_t limit);
// The summaries of the given apps as the market's searches since `since` showed them, newest
// first, one per appearance.
StorageResult<std::vector<AppSummary>> list_recent_app_summaries(Connection& conn, Store store,
                                                                 std::string_view country,
                                                                 UtcTime since,
                                                                 std::span<const std::string> ids);

// ---- Check log

struct CheckLogEntry {
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> job_id;
    Store store = Store::apple;
    std::string country;
    std::string phrase;
    CheckOutcome outcome = CheckOutcome::fetched;
    std::optional<std::string> error;
    std::optional<std::int64_t> duration_ms;
    UtcTime checked_at;
};

// One line per phrase a rank check looked up. The rank check never fails on this write.
Status insert_check_log(Connection& conn, const CheckLogEntry& entry);

}  // namespace vorlaquin::storage
