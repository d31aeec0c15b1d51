// Figures fetched from the developer consoles, cached so that their views open without a network
// call:
// - Play store-listing traffic per project and day, by traffic source (`play_traffic`) and by Play
//   search term (`play_search_terms`), replaced one day range at a time;
// - Apple Ads search-term reports: one status row per project and period of 7, 30 or 90 days
//   (`search_term_reports`) with that period's rows (`search_term_stats`).
//
// Runs on the connection the caller holds. Multi-statement writes are all-or-nothing. Failures:
// InvalidInput "search-terms period must be 7, 30 or 90 days, not {}" (nothing written), `Database`
// for statement failures (check constraints included) and for rows that cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct PlayTrafficRow {
    Day day;
    std::string source;  // as the export names it: search, browse, web_referrer ... (1-32 chars)
    std::uint64_t visitors = 0;
    std::uint64_t acquisitions = 0;

    bool operator==(const PlayTrafficRow&) const = default;
};

struct PlayTermRow {
    Day day;
    std::string term;  // 1-200 characters
    std::uint64_t visitors = 0;
    std::uint64_t acquisitions = 0;

    bool operator==(const PlayTermRow&) const = default;
};

// One search term summed over a day range.
struct PlayTermTotal {
    std::string term;
    std::uint64_t visitors = 0;
    std::uint64_t acquisitions = 0;

    bool operator==(const PlayTermTotal&) const = default;
};

struct SearchTermReport {
    std::uint32_t days = 7;  // the period: 7, 30 or 90
    std::optional<Day> start_day;
    std::optional<Day> end_day;
    std::uint32_t campaigns = 0;
    std::optional<UtcTime> fetched_at;   // last successful fetch
    UtcTime checked_at;                  // last attempt, successful or not
    std::optional<std::string> error;    // the last attempt's failure
    std::optional<std::string> warning;  // the last fetch succeeded only in part

    bool operator==(const SearchTermReport&) const = default;
};

struct SearchTermStat {
    std::string country;
    std::string term;  // empty: the country's low-volume total
    std::optional<std::string> keyword;
    std::optional<std::string> match_type;
    std::optional<std::string> source;
    std::uint32_t keywords = 0;
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t installs = 0;

    bool operator==(const SearchTermStat&) const = default;
};

inline constexpr std::string_view search_term_report_columns =
    "days, start_day, end_day, campaigns, fetched_at, checked_at, error, warning";
// Longest stored error or warning, in characters; longer texts are cut.
inline constexpr std::size_t report_text_limit = 500;

StorageResult<PlayTrafficRow> play_traffic_from_row(const Row& row, int first = 0);
StorageResult<PlayTermTotal> play_term_total_from_row(const Row& row, int first = 0);
StorageResult<SearchTermReport> search_term_report_from_row(const Row& row, int first = 0);
StorageResult<SearchTermStat> search_term_stat_from_row(const Row& row, int first = 0);

// Deletes the project's traffic and term rows of [first_day, last_day], then adds the given rows;
// rows that share a key within the batch are summed. Row days need not lie in the range.
Status replace_play_days(Connection& conn, std::int64_t project_id, Day first_day, Day last_day,
                         const std::vector<PlayTrafficRow>& traffic,
                         const std::vector<PlayTermRow>& terms);
Status delete_play_data(Connection& conn, std::int64_t project_id);
// By day, then source.
StorageResult<std::vector<PlayTrafficRow>> list_play_traffic(Connection& conn,
                                                             std::int64_t project_id, Day first_day,
                                                             Day last_day);
// Most acquisitions first, then most visitors, then term; at most `limit`.
StorageResult<std::vector<PlayTermTotal>> list_play_term_totals(Connection& conn,
                                                                std::int64_t project_id,
                                                                Day first_day, Day last_day,
                                                                std::int64_t limit);

// Stores a successful report (clearing an earlier error) and replaces the period's rows whole. A
// second row with the same country and term fails the whole save.
Status save_search_term_report(Connection& conn, std::int64_t project_id,
                               const SearchTermReport& report,
                               const std::vector<SearchTermStat>& stats);
// Records a failed attempt; the last good report's values and rows stay.
Status record_search_terms_error(Connection& conn, std::int64_t project_id, std::int32_t days,
                                 std::string_view error, UtcTime checked_at);
StorageResult<std::optional<SearchTermReport>> read_search_term_report(Connection& conn,
                                                                       std::int64_t project_id,
                                                                       std::int32_t days);
// By period.
StorageResult<std::vector<SearchTermReport>> list_search_term_reports(Connection& conn,
                                                                      std::int64_t project_id);
// Most impressions first, then taps, country and term.
StorageResult<std::vector<SearchTermStat>> list_search_term_stats(Connection& conn,
                                                                  std::int64_t project_id,
                                                                  std::int32_t days);

}  // namespace vorlaquin::storage
