#include "vorlaquin/storage/board.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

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
        "SELECT t.keyword_id, t.country, t.phrase, t.source, sl.day, sl.result_ids, sl.volume, "
        "sl.difficulty, sl.checked_at, sp.day, sp.result_ids, sp.volume, sp.difficulty, "
        "sp.checked_at, p.store_app_id {0} {1} {2} WHERE p.id = ?1 AND k.id % ?4 = ?5 "
        "ORDER BY t.keyword_id, m.position",
        {term_rows, join_snapshot("sl", newest_day_where("x.day <= ?2")),
         join_snapshot("sp", fill("COALESCE({0}, {1})",
                                  {newest_day_where("x.day <= date(sl.day, '-' || ?3 || ' days')"),
                                   newest_day_where("x.day < sl.day")}))});
    return sql;
}

const std::string& term_history_sql() {
    static const std::string sql = fill(
        "SELECT t.keyword_id, t.country, s.day, s.result_ids, s.volume, s.difficulty, "
        "s.checked_at {0} JOIN serp_snapshots s INDEXED BY {1} ON s.store = p.store AND "
        "s.country = t.country AND s.phrase = t.phrase AND s.day BETWEEN ?2 AND ?3 WHERE p.id = "
        "?1 AND k.id % ?4 = ?5",
        {term_rows, metrics_index});
    return sql;
}

namespace {

std::string popularity_sql_of(bool current) {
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

}  // namespace

const std::string& project_popularity_sql(bool current) {
    static const std::string current_sql = popularity_sql_of(true);
    static const std::string superseded_sql = popularity_sql_of(false);
    return current ? current_sql : superseded_sql;
}

}  // namespace board

namespace {

// The 1-based position of the first element of the JSON text `ids` that is the string `app_id`, as
// json_each would give it: every element counts for the position, whatever its type. A list of
// plain strings and scalars is read in place; anything else (escapes, nested values, an object, a
// malformed text) is parsed in full.
std::optional<std::uint32_t> parsed_rank(std::string_view ids, std::string_view app_id) {
    // In document order, as json_each walks an object.
    const auto doc = nlohmann::ordered_json::parse(ids, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    if (doc.is_array()) {
        for (std::size_t i = 0; i < doc.size(); ++i) {
            if (doc[i].is_string() && doc[i].get_ref<const std::string&>() == app_id) {
                return static_cast<std::uint32_t>(i + 1);
            }
        }
        return std::nullopt;
    }
    if (doc.is_object()) {
        // A member's key counts as its leading integer, as SQLite casts it.
        for (const auto& [key, value] : doc.items()) {
            if (!value.is_string() || value.get_ref<const std::string&>() != app_id) continue;
            std::int64_t n = 0;
            std::size_t at = 0;
            while (at < key.size() && std::isspace(static_cast<unsigned char>(key[at]))) ++at;
            const bool negative = at < key.size() && key[at] == '-';
            if (at < key.size() && (key[at] == '-' || key[at] == '+')) ++at;
            for (; at < key.size() && key[at] >= '0' && key[at] <= '9' && n < (1 << 30); ++at) {
                n = n * 10 + (key[at] - '0');
            }
            const std::int64_t rank = (negative ? -n : n) + 1;
            if (rank < 0 || rank > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
            return static_cast<std::uint32_t>(rank);
        }
    }
    return std::nullopt;
}

bool json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<std::uint32_t> rank_in_result_ids(std::string_view ids, std::string_view app_id) {
    std::size_t at = 0;
    auto skip_space = [&] {
        while (at < ids.size() && json_space(ids[at])) ++at;
    };
    skip_space();
    if (at == ids.size() || ids[at] != '[') return parsed_rank(ids, app_id);
    ++at;
    std::uint32_t position = 0;
    std::optional<std::uint32_t> found;
    skip_space();
    if (at < ids.size() && ids[at] == ']') return std::nullopt;
    while (at < ids.size()) {
        skip_space();
        if (at == ids.size()) break;
        ++position;
        if (ids[at] == '"') {
            const std::size_t begin = ++at;
            while (at < ids.size() && ids[at] != '"' && ids[at] != '\\') ++at;
            if (at == ids.size() || ids[at] == '\\') return parsed_rank(ids, app_id);
            if (!found && ids.substr(begin, at - begin) == app_id) found = position;
            ++at;
        } else if (ids[at] == '[' || ids[at] == '{') {
            return parsed_rank(ids, app_id);
        } else {
            while (at < ids.size() && ids[at] != ',' && ids[at] != ']' && !json_space(ids[at])) {
                ++at;
            }
        }
        skip_space();
        if (at == ids.size()) break;
        if (ids[at] == ']') {
            ++at;
            skip_space();
            // Anything after the list is left to the full parse, which refuses it.
            return at == ids.size() ? found : parsed_rank(ids, app_id);
        }
        if (ids[at] != ',') break;
        ++at;
    }
    return parsed_rank(ids, app_id);
}

// A point from the columns day, result_ids, volume, difficulty, checked_at starting at `first`.
// `last_ids` and `last_rank` carry the previous point's list and rank: consecutive checks of a
// term often return the same list, which is then not searched again.
Status read_point(const Row& row, int first, const std::optional<std::string_view>& app_id,
                  SerpPoint& out, std::string& last_ids, std::optional<std::uint32_t>& last_rank) {
    VQ_TRY(read_column(row, first, out.day));
    VQ_TRY(row.read(first + 2, out.volume, out.difficulty, out.checked_at));
    out.rank.reset();
    if (!app_id) return {};
    if (VQ_TRY(row.type(first + 1)) != SqlType::text)
        return unexpected(row.column_type_error(first + 1));
    const std::string_view ids = row.raw_text(first + 1);
    if (ids != last_ids) {
        last_ids.assign(ids);
        last_rank = rank_in_result_ids(ids, *app_id);
    }
    out.rank = last_rank;
    return {};
}

std::optional<std::string_view> app_id_column(const Row& row, int index) {
    auto type = row.type(index);
    if (!type || *type != SqlType::text) return std::nullopt;
    return row.raw_text(index);
}

// A point starting at `first`, absent when that column (the day) is NULL.
StorageResult<std::optional<SerpPoint>> optional_point(
    const Row& row, int first, const std::optional<std::string_view>& app_id) {
    if (VQ_TRY(row.type(first)) == SqlType::null) return std::optional<SerpPoint>{};
    SerpPoint point;
    std::string ids;
    std::optional<std::uint32_t> rank;
    VQ_TRY(read_point(row, first, app_id, point, ids, rank));
    return std::optional<SerpPoint>{std::move(point)};
}

StorageResult<TermMetrics> term_metrics_from_row(const Row& row) {
    TermMetrics m;
    VQ_TRY(row.read(0, m.keyword_id, m.country, m.phrase, m.source));
    const auto app_id = app_id_column(row, 14);
    m.latest = VQ_TRY(optional_point(row, 4, app_id));
    m.previous = VQ_TRY(optional_point(row, 9, app_id));
    return m;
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
    const auto app_id = VQ_TRY(query_optional(
        conn, "SELECT store_app_id FROM projects WHERE id = ?1",
        [](const Row& row) { return row.get<std::optional<std::string>>(0); }, project_id));
    const std::optional<std::string_view> app_view =
        app_id && *app_id ? std::optional<std::string_view>(**app_id) : std::nullopt;
    auto st = VQ_TRY(conn.cached(board::term_history_sql()));
    VQ_TRY(st.bind(project_id, window_start(as_of, history_days), as_of, shard_count, shard_index));
    TermHistory out;
    std::vector<SerpPoint>* points = nullptr;
    bool ordered = true;
    std::int64_t keyword_id = 0;
    std::string country;
    std::string last_ids;
    std::optional<std::uint32_t> last_rank;
    // The statement leaves the order to the plan, which gives a term's checks together and by
    // day (the index's order), so no sort is needed: each term's entry is looked up once, and a
    // term whose days came otherwise is sorted afterwards.
    while (VQ_TRY(st.step())) {
        const Row row = st.row();
        const std::int64_t row_keyword = VQ_TRY(row.get<std::int64_t>(0));
        if (VQ_TRY(row.type(1)) != SqlType::text) return unexpected(row.column_type_error(1));
        const std::string_view row_country = row.raw_text(1);
        if (points == nullptr || row_keyword != keyword_id || row_country != country) {
            keyword_id = row_keyword;
            country.assign(row_country);
            points = &out[{keyword_id, country}];
            last_ids.clear();
            last_rank.reset();
        }
        SerpPoint point;
        VQ_TRY(read_point(row, 2, app_view, point, last_ids, last_rank));
        if (!points->empty() && !(points->back().day < point.day)) ordered = false;
        points->push_back(point);
    }
    if (!ordered) {
        for (auto& [term, term_points] : out) {
            std::stable_sort(term_points.begin(), term_points.end(),
                             [](const SerpPoint& a, const SerpPoint& b) { return a.day < b.day; });
        }
    }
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
    return query_list(
        conn, board::project_popularity_sql(current),
        [](const Row& row) { return popularity_reading_from_row(row, 0); }, project_id);
}

}  // namespace vorlaquin::storage
