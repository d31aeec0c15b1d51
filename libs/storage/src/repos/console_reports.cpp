#include "vorlaquin/storage/console_reports.hpp"

#include <algorithm>
#include <array>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view delete_traffic_range_sql =
    "DELETE FROM play_traffic WHERE project_id = ?1 AND day >= ?2 AND day <= ?3";
constexpr std::string_view delete_terms_range_sql =
    "DELETE FROM play_search_terms WHERE project_id = ?1 AND day >= ?2 AND day <= ?3";
// Rows repeated within one export add up rather than overwrite each other.
constexpr std::string_view add_traffic_sql =
    "INSERT INTO play_traffic (project_id, day, source, visitors, acquisitions) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id, day, source) DO UPDATE SET "
    "visitors = visitors + excluded.visitors, acquisitions = acquisitions + excluded.acquisitions";
constexpr std::string_view add_term_sql =
    "INSERT INTO play_search_terms (project_id, day, term, visitors, acquisitions) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id, day, term) DO UPDATE SET "
    "visitors = visitors + excluded.visitors, acquisitions = acquisitions + excluded.acquisitions";
constexpr std::string_view delete_traffic_sql = "DELETE FROM play_traffic WHERE project_id = ?1";
constexpr std::string_view delete_terms_sql = "DELETE FROM play_search_terms WHERE project_id = ?1";
constexpr std::string_view list_traffic_sql =
    "SELECT day, source, visitors, acquisitions FROM play_traffic "
    "WHERE project_id = ?1 AND day >= ?2 AND day <= ?3 ORDER BY day, source";
constexpr std::string_view term_totals_sql =
    "SELECT term, SUM(visitors) AS v, SUM(acquisitions) AS a FROM play_search_terms "
    "WHERE project_id = ?1 AND day >= ?2 AND day <= ?3 "
    "GROUP BY term ORDER BY a DESC, v DESC, term LIMIT ?4";

constexpr std::string_view save_report_sql =
    "INSERT INTO search_term_reports (project_id, days, start_day, end_day, campaigns, "
    "fetched_at, checked_at, error, warning) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, ?8) "
    "ON CONFLICT (project_id, days) DO UPDATE SET start_day = excluded.start_day, "
    "end_day = excluded.end_day, campaigns = excluded.campaigns, "
    "fetched_at = excluded.fetched_at, checked_at = excluded.checked_at, error = NULL, "
    "warning = excluded.warning";
constexpr std::string_view delete_stats_sql =
    "DELETE FROM search_term_stats WHERE project_id = ?1 AND days = ?2";
constexpr std::string_view insert_stat_sql =
    "INSERT INTO search_term_stats (project_id, days, country, term, keyword, match_type, source, "
    "keywords, impressions, taps, installs) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr std::string_view record_error_sql =
    "INSERT INTO search_term_reports (project_id, days, campaigns, checked_at, error) "
    "VALUES (?1, ?2, 0, ?3, ?4) "
    "ON CONFLICT (project_id, days) DO UPDATE SET checked_at = excluded.checked_at, "
    "error = excluded.error";

const std::string select_report =
    "SELECT " + std::string(search_term_report_columns) + " FROM search_term_reports";
const std::string read_report_sql = select_report + " WHERE project_id = ?1 AND days = ?2";
const std::string list_reports_sql = select_report + " WHERE project_id = ?1 ORDER BY days";
constexpr std::string_view list_stats_sql =
    "SELECT country, term, keyword, match_type, source, keywords, impressions, taps, installs "
    "FROM search_term_stats WHERE project_id = ?1 AND days = ?2 "
    "ORDER BY impressions DESC, taps DESC, country, term";

constexpr std::array<std::int64_t, 3> report_periods{7, 30, 90};
constexpr std::string_view bad_period = "search-terms period must be 7, 30 or 90 days, not {}";

Status check_period(std::int64_t days) {
    if (std::find(report_periods.begin(), report_periods.end(), days) == report_periods.end()) {
        return unexpected(
            StorageError::invalid_input(fill_message(bad_period, std::to_string(days))));
    }
    return {};
}

std::optional<std::string_view> cut_text(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return truncate_chars(*text, report_text_limit);
}

template <auto Reader>
auto read_row(const Row& row) {
    return Reader(row, 0);
}

}  // namespace

StorageResult<PlayTrafficRow> play_traffic_from_row(const Row& row, int first) {
    PlayTrafficRow r;
    VQ_TRY(row.read(first, r.day, r.source, r.visitors, r.acquisitions));
    return r;
}

StorageResult<PlayTermTotal> play_term_total_from_row(const Row& row, int first) {
    PlayTermTotal r;
    VQ_TRY(row.read(first, r.term, r.visitors, r.acquisitions));
    return r;
}

StorageResult<SearchTermReport> search_term_report_from_row(const Row& row, int first) {
    SearchTermReport r;
    VQ_TRY(row.read(first, r.days, r.start_day, r.end_day, r.campaigns, r.fetched_at, r.checked_at,
                    r.error, r.warning));
    return r;
}

StorageResult<SearchTermStat> search_term_stat_from_row(const Row& row, int first) {
    SearchTermStat r;
    VQ_TRY(row.read(first, r.country, r.term, r.keyword, r.match_type, r.source, r.keywords,
                    r.impressions, r.taps, r.installs));
    return r;
}

Status replace_play_days(Connection& conn, std::int64_t project_id, Day first_day, Day last_day,
                         const std::vector<PlayTrafficRow>& traffic,
                         const std::vector<PlayTermRow>& terms) {
    return run_atomic(conn, [&](Connection& c) -> Status {
        VQ_TRY(execute(c, delete_traffic_range_sql, project_id, first_day, last_day));
        VQ_TRY(execute(c, delete_terms_range_sql, project_id, first_day, last_day));
        for (const auto& r : traffic) {
            VQ_TRY(execute_cached(c, add_traffic_sql, project_id, r.day, r.source, r.visitors,
                                  r.acquisitions));
        }
        for (const auto& r : terms) {
            VQ_TRY(execute_cached(c, add_term_sql, project_id, r.day, r.term, r.visitors,
                                  r.acquisitions));
        }
        return {};
    });
}

Status delete_play_data(Connection& conn, std::int64_t project_id) {
    return run_atomic(conn, [&](Connection& c) -> Status {
        VQ_TRY(execute(c, delete_traffic_sql, project_id));
        VQ_TRY(execute(c, delete_terms_sql, project_id));
        return {};
    });
}

StorageResult<std::vector<PlayTrafficRow>> list_play_traffic(Connection& conn,
                                                             std::int64_t project_id, Day first_day,
                                                             Day last_day) {
    return query_list(conn, list_traffic_sql, read_row<play_traffic_from_row>, project_id,
                      first_day, last_day);
}

StorageResult<std::vector<PlayTermTotal>> list_play_term_totals(Connection& conn,
                                                                std::int64_t project_id,
                                                                Day first_day, Day last_day,
                                                                std::int64_t limit) {
    return query_list(conn, term_totals_sql, read_row<play_term_total_from_row>, project_id,
                      first_day, last_day, limit);
}

Status save_search_term_report(Connection& conn, std::int64_t project_id,
                               const SearchTermReport& report,
                               const std::vector<SearchTermStat>& stats) {
    VQ_TRY(check_period(report.days));
    return run_atomic(conn, [&](Connection& c) -> Status {
        VQ_TRY(execute(c, save_report_sql, project_id, report.days, report.start_day,
                       report.end_day, report.campaigns, report.fetched_at, report.checked_at,
                       cut_text(report.warning)));
        VQ_TRY(execute(c, delete_stats_sql, project_id, report.days));
        for (const auto& s : stats) {
            VQ_TRY(execute_cached(c, insert_stat_sql, project_id, report.days, s.country, s.term,
                                  s.keyword, s.match_type, s.source, s.keywords, s.impressions,
                                  s.taps, s.installs));
        }
        return {};
    });
}

Status record_search_terms_error(Connection& conn, std::int64_t project_id, std::int32_t days,
                                 std::string_view error, UtcTime checked_at) {
    VQ_TRY(check_period(days));
    VQ_TRY(execute(conn, record_error_sql, project_id, days, checked_at,
                   truncate_chars(error, report_text_limit)));
    return {};
}

StorageResult<std::optional<SearchTermReport>> read_search_term_report(Connection& conn,
                                                                       std::int64_t project_id,
                                                                       std::int32_t days) {
    return query_optional(conn, read_report_sql, read_row<search_term_report_from_row>, project_id,
                          days);
}

StorageResult<std::vector<SearchTermReport>> list_search_term_reports(Connection& conn,
                                                                      std::int64_t project_id) {
    return query_list(conn, list_reports_sql, read_row<search_term_report_from_row>, project_id);
}

StorageResult<std::vector<SearchTermStat>> list_search_term_stats(Connection& conn,
                                                                  std::int64_t project_id,
                                                                  std::int32_t days) {
    return query_list(conn, list_stats_sql, read_row<search_term_stat_from_row>, project_id, days);
}

}  // namespace vorlaquin::storage
