// Rank alerts: a tracked keyword's rank in one market moved enough to report, at most one alert per
// keyword, market and UTC day; the owner marks alerts read.
//
// Operations run on the connection the caller holds and open no savepoint. Failures are
// StorageError `Database`: a missing keyword or project (foreign keys), a row that cannot be read,
// and `read_rank_alert` on an unknown id ("Query returned no rows").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct RankAlertRow {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    std::int64_t keyword_id = 0;
    std::string country;
    std::string phrase;
    Day day;
    std::optional<std::uint32_t> from_rank;  // 1-based; none when not ranked
    std::optional<std::uint32_t> to_rank;
    UtcTime created_at;
    std::optional<UtcTime> seen_at;  // none while unread

    bool operator==(const RankAlertRow&) const = default;
};

inline constexpr std::string_view rank_alert_columns =
    "id, project_id, keyword_id, country, phrase, day, from_rank, to_rank, created_at, seen_at";

StorageResult<RankAlertRow> rank_alert_from_row(const Row& row, int first = 0);

// Newest day first, then newest alert first.
StorageResult<std::vector<RankAlertRow>> list_project_rank_alerts(Connection& conn,
                                                                  std::int64_t project_id,
                                                                  std::uint32_t limit);
StorageResult<RankAlertRow> read_rank_alert(Connection& conn, std::int64_t id);
// The stored alert, or none when the keyword already has an alert for that market and day (the
// first one stays as it was).
StorageResult<std::optional<RankAlertRow>> insert_rank_alert(
    Connection& conn, std::int64_t project_id, std::int64_t keyword_id, std::string_view country,
    std::string_view phrase, Day day, std::optional<std::uint32_t> from_rank,
    std::optional<std::uint32_t> to_rank, UtcTime created_at);
// Rows changed (0 or 1); an alert already read keeps its first read time.
StorageResult<std::int64_t> mark_rank_alert_seen(Connection& conn, std::int64_t id, UtcTime now);

}  // namespace vorlaquin::storage
