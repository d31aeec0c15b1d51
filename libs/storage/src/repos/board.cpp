#include "vorlaquin/storage/board.hpp"

#include <algorithm>
#include <exception>
#include <thread>

#include "repos/board_statements.hpp"

namespace vorlaquin::storage {
namespace board {
namespace {

// Replaces "{0}", "{1}", ... of `pattern` by the arguments.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
            out.append(*(args.begin() + (pattern[i + 1] - '0')));
            i += 2;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

std::string rank_of(std::string_view alias) {
    return fill(
        "CASE WHEN p.store_app_id IS NULL THEN NULL ELSE (SELECT CAST(j.key AS INTEGER) + 1 FROM "
        "json_each({0}.result_ids) j WHERE j.value = p.store_app_id LIMIT 1) END",
        {alias});
}

std::string newest_day_where(std::string_view condition) {
    return fill(
        "(SELECT max(x.day) FROM serp_snapshots x INDEXED BY {0} WHERE x.store = p.store AND "
        "x.country = t.country AND x.phrase = t.phrase AND {1})",
        {metrics_index, condition});
}

std::string join_snapshot(std::string_view alias, std::string_view day) {
    return fill(
        "LEFT JOIN serp_snapshots {0} INDEXED BY {1} ON {0}.store = p.store AND {0}.country = "
        "t.country AND {0}.phrase = t.phrase AND {0}.day = {2}",
        {alias, metrics_index, day});
}

constexpr std::string_view term_rows =
    "FROM projects p JOIN keywords k ON k.project_id = p.id JOIN terms t ON t.keyword_id = k.id "
    "JOIN project_markets m ON m.project_id = p.id AND m.country = t.country";

}  // namespace

const std::string& term_metrics_sql() {
    static const std::string sql = fill(
        "SELECT t.keyword_id, t.country, t.phrase, t.source, sl.day, {0}, sl.volume, "
        "sl.difficulty, sl.checked_at, sp.day, {1}, sp.volume, sp.difficulty, sp.checked_at {2} "
        "{3} {4} WHERE p.id = ?1 AND k.id % ?4 = ?5 ORDER BY t.keyword_id, m.position",
        {rank_of("sl"), rank_of("sp"), term_rows,
         join_snapshot("sl", newest_day_where("x.day <= ?2")),
         join_snapshot("sp", fill("COALESCE({0}, {1})",
                                  {newest_day_where("x.day <= date(sl.day, '-' || ?3 || ' days')"),
                                   newest_day_where("x.day < sl.day")}))});
    return sql;
}

const std::string& term_history_sql() {
    static const std::string sql = fill(
        "SELECT t.keyword_id, t.country, s.day, {0}, s.volume, s.difficulty, s.checked_at {1} "
        "JOIN serp_snapshots s INDEXED BY {2} ON s.store = p.store AND s.country = t.country AND "
        "s.phrase = t.phrase AND s.day BETWEEN ?2 AND ?3 WHERE p.id = ?1 AND k.id % ?4 = ?5 "
        "ORDER BY t.keyword_id, t.country, s.day",
        {rank_of("s"), term_rows, metrics_index});
    return sql;
}

}  // namespace board

namespace {

std::string project_popularity_sql(bool current) {
    std::string columns;
    std::string_view rest = popularity_columns;
    for (std::size_t at = 0; at != std::string_view::npos;) {
        at = rest.find(", ");
        if (!columns.empty()) columns += ", ";
        columns += "pop." + std::string(rest.substr(0, at));
        if (at != std::string_view::npos) rest.remove_prefix(at + 2);
    }
    return "SELECT DISTINCT " + columns +
           " FROM popularity pop JOIN projects p ON p.id = ?1 AND pop.store = p.store JOIN "
           "keywords k ON k.project_id = p.id JOIN terms t ON t.keyword_id = k.id AND t.country = "
           "pop.country AND t.phrase = pop.phrase WHERE pop.superseded_at " +
           (current ? "IS NULL" : "IS NOT NULL") + " ORDER BY pop.country, pop.phrase, pop.source";
}

StorageResult<SerpPoint> serp_point_from_row(const Row& row, int first) {
    SerpPoint p;
    VQ_TRY(row.read(first, p.day, p.rank, p.volume, p.difficulty, p.checked_at));
    return p;
}

// A point starting at `first`, absent when that column (the day) is NULL.
StorageResult<std::optional<SerpPoint>> optional_point(const Row& row, int first) {
    if (VQ_TRY(row.type(first)) == SqlType::null) return std::optional<SerpPoint>{};
    return std::optional<SerpPoint>{VQ_TRY(serp_point_from_row(row, first))};
}

StorageResult<TermMetrics> term_metrics_from_row(const Row& row) {
    TermMetrics m;
    VQ_TRY(row.read(0, m.keyword_id, m.country, m.phrase, m.source));
    m.latest = VQ_TRY(optional_point(row, 4));
    m.previous = VQ_TRY(optional_point(row, 9));
    return m;
}

using HistoryRow = std::pair<std::pair<std::int64_t, std::string>, SerpPoint>;

StorageResult<HistoryRow> term_history_from_row(const Row& row) {
    HistoryRow out;
    VQ_TRY(row.read(0, out.first.first, out.first.second));
    out.second = VQ_TRY(serp_point_from_row(row, 2));
    return out;
}

// The first day of a window of `history_days` ending with `as_of`; the earliest representable day
// when the window reaches past it.
Day window_start(Day as_of, std::uint32_t history_days) {
    const std::int64_t back = history_days == 0 ? 0 : std::int64_t{history_days} - 1;
    const Day earliest{std::chrono::year::min() / std::chrono::January / 1};
    if (back >= (std::int64_t{1} << 31) || (as_of - earliest).count() < back) return earliest;
    return as_of - std::chrono::days{back};
}

}  // namespace

StorageResult<std::vector<TermMetrics>> list_term_metrics(Connection& conn, std::int64_t project_id,
                                                          const BoardWindow& window,
                                                          std::int64_t shard_count,
                                                          std::int64_t shard_index) {
    return query_list(conn, board::term_metrics_sql(), term_metrics_from_row, project_id,
                      window.as_of, window.compare_days, shard_count, shard_index);
}

StorageResult<TermHistory> list_term_history(Connection& conn, std::int64_t project_id, Day as_of,
                                             std::uint32_t history_days, std::int64_t shard_count,
                                             std::int64_t shard_index) {
    auto rows =
        VQ_TRY(query_list(conn, board::term_history_sql(), term_history_from_row, project_id,
                          window_start(as_of, history_days), as_of, shard_count, shard_index));
    TermHistory out;
    for (auto& [term, point] : rows) out[std::move(term)].push_back(point);
    return out;
}

StorageResult<BoardMetrics> board_metrics_shard(Connection& conn, std::int64_t project_id,
                                                const BoardWindow& window, std::int64_t shard_count,
                                                std::int64_t shard_index) {
    BoardMetrics out;
    out.metrics = VQ_TRY(list_term_metrics(conn, project_id, window, shard_count, shard_index));
    out.history = VQ_TRY(list_term_history(conn, project_id, window.as_of, window.history_days,
                                           shard_count, shard_index));
    return out;
}

StorageResult<BoardMetrics> read_board_metrics_sharded(const DbHandle& handle,
                                                       std::int64_t project_id,
                                                       const BoardWindow& window,
                                                       std::int64_t shard_count) {
    const auto shards = static_cast<std::size_t>(std::max<std::int64_t>(shard_count, 1));
    std::vector<std::optional<StorageResult<BoardMetrics>>> results(shards);
    std::vector<char> panicked(shards, 0);
    {
        std::vector<std::jthread> threads;
        threads.reserve(shards);
        for (std::size_t i = 0; i < shards; ++i) {
            threads.emplace_back([&, i] {
                try {
                    results[i] = with_reader(handle, [&](Connection& conn) {
                        return board_metrics_shard(conn, project_id, window,
                                                   static_cast<std::int64_t>(shards),
                                                   static_cast<std::int64_t>(i));
                    });
                } catch (...) {
                    panicked[i] = 1;
                }
            });
        }
    }
    if (std::find(panicked.begin(), panicked.end(), 1) != panicked.end()) {
        return unexpected(StorageError::background("board read thread panicked"));
    }
    BoardMetrics merged;
    for (auto& result : results) {
        if (!*result) return unexpected(std::move(*result).error());
        auto& shard = **result;
        std::move(shard.metrics.begin(), shard.metrics.end(), std::back_inserter(merged.metrics));
        merged.history.merge(shard.history);
    }
    // A keyword lives in one shard, so ordering by keyword id alone keeps each keyword's markets
    // in their position order.
    std::stable_sort(
        merged.metrics.begin(), merged.metrics.end(),
        [](const TermMetrics& a, const TermMetrics& b) { return a.keyword_id < b.keyword_id; });
    return merged;
}

StorageResult<std::vector<PopularityReading>> list_project_popularity(Connection& conn,
                                                                      std::int64_t project_id,
                                                                      bool current) {
    static const std::string current_sql = project_popularity_sql(true);
    static const std::string superseded_sql = project_popularity_sql(false);
    return query_list(
        conn, current ? current_sql : superseded_sql,
        [](const Row& row) { return popularity_reading_from_row(row, 0); }, project_id);
}

}  // namespace vorlaquin::storage
