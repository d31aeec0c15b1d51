// Board metric reads: for every tracked term of a project (a keyword's phrase in one of the
// project's markets), the latest stored search on or before the board's day with the comparison
// search some days earlier, the history of a window of days, and the popularity readings of the
// project's phrases.
//
// The SERP reads take day, result list, volume, difficulty and check time from the covering index
// `ix_serp_snapshots_metrics` (named with INDEXED BY), never from the row where they sit behind the
// large `top` column; the rank is found in the result list as it is read. They can run for one
// shard of the project's keywords (keyword id modulo the shard count), so several read-only
// connections can share the work: `read_board_metrics_sharded` runs shards on their own threads
// through `with_reader`. An unknown project gives empty results, never an error.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/db_handle.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct BoardWindow {
    Day as_of;                       // nothing later is read
    std::uint32_t history_days = 0;  // window length, ending with `as_of` (0 and 1: that day only)
    std::uint32_t compare_days = 0;  // how far before the latest search the comparison should be
};

// One stored search of one term.
struct SerpPoint {
    Day day;
    // 1-based position of the project's app in the result list; none for a project without a
    // store app id or when the app is not in the list.
    std::optional<std::uint32_t> rank;
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    UtcTime checked_at;

    bool operator==(const SerpPoint&) const = default;
};

struct TermMetrics {
    std::int64_t keyword_id = 0;
    std::string country;
    std::string phrase;
    TermSource source = TermSource::verbatim;
    std::optional<SerpPoint> latest;  // the latest search on or before `as_of`
    // The newest search at least `compare_days` before `latest`, else the newest one before it.
    std::optional<SerpPoint> previous;

    bool operator==(const TermMetrics&) const = default;
};

// (keyword id, country) -> the term's points of the window in ascending day order. Terms without
// a search in the window are absent.
using TermHistory = std::map<std::pair<std::int64_t, std::string>, std::vector<SerpPoint>>;

struct BoardMetrics {
    std::vector<TermMetrics> metrics;  // by keyword id, then the market's position
    TermHistory history;

    bool operator==(const BoardMetrics&) const = default;
};

// Shard `shard_index` of `shard_count`; count 1 and index 0 select every keyword.
StorageResult<std::vector<TermMetrics>> list_term_metrics(Connection& conn, std::int64_t project_id,
                                                          const BoardWindow& window,
                                                          std::int64_t shard_count,
                                                          std::int64_t shard_index);
StorageResult<TermHistory> list_term_history(Connection& conn, std::int64_t project_id, Day as_of,
                                             std::uint32_t history_days, std::int64_t shard_count,
                                             std::int64_t shard_index);
// Both reads for one shard, or the first error.
StorageResult<BoardMetrics> board_metrics_shard(Connection& conn, std::int64_t project_id,
                                                const BoardWindow& window, std::int64_t shard_count,
                                                std::int64_t shard_index);

// The shards the overview dashboard reads a board in.
inline constexpr std::int64_t board_read_shards = 4;

// Every shard on its own thread and read-only connection (`with_reader`), merged into the result
// of one unsharded read. A thread that ends by an exception gives Background "board read thread
// panicked"; otherwise the first shard's error in shard order is returned.
StorageResult<BoardMetrics> read_board_metrics_sharded(
    const DbHandle& handle, std::int64_t project_id, const BoardWindow& window,
    std::int64_t shard_count = board_read_shards);

// The readings of the project's tracked phrases (any of its terms, market or not): the current
// ones, or with `current` false the superseded ones. Each reading once, by country, phrase,
// source.
StorageResult<std::vector<PopularityReading>> list_project_popularity(Connection& conn,
                                                                      std::int64_t project_id,
                                                                      bool current);

}  // namespace vorlaquin::storage
