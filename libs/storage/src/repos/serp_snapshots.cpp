#include "vorlaquin/storage/serp_snapshots.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

const std::string select_full = "SELECT " + std::string(serp_snapshot_columns) + " ";

// The full-row column list with every column taken from alias `s`.
std::string prefixed_columns() {
    std::string out = "s.";
    std::string_view rest = serp_snapshot_columns;
    for (std::size_t at; (at = rest.find(", ")) != std::string_view::npos;) {
        out.append(rest.substr(0, at)).append(", s.");
        rest.remove_prefix(at + 2);
    }
    return out.append(rest);
}

constexpr std::string_view one_search = "WHERE store = ?1 AND country = ?2 AND phrase = ?3";

const std::string upsert_sql =
    "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, "
    "difficulty, checked_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)\n"
    "ON CONFLICT (store, country, phrase, day) DO UPDATE SET\n"
    "result_ids = excluded.result_ids, top = excluded.top,\n"
    "volume = excluded.volume, difficulty = excluded.difficulty,\n"
    "checked_at = excluded.checked_at,\n"
    "est_metrics_version = NULL, est_bundle_version = NULL, est_confidence = NULL,\n"
    "est_inputs = NULL, est_computed_at = NULL, est_scoring_fp = NULL";
constexpr std::string_view save_estimate_sql =
    "UPDATE serp_snapshots SET volume = ?2, difficulty = ?3, est_metrics_version = ?4,\n"
    "est_bundle_version = ?5, est_confidence = ?6, est_inputs = ?7, est_computed_at = ?8,\n"
    "est_scoring_fp = ?9\n"
    "WHERE id = ?1";
constexpr std::string_view save_result_count_sql =
    "UPDATE serp_snapshots SET result_count = ?2, unsure = ?3 WHERE id = ?1";

const std::string latest_sql =
    select_full + "FROM serp_snapshots " + std::string(one_search) + "\nORDER BY day DESC LIMIT 1";
const std::string on_day_sql =
    select_full + "FROM serp_snapshots " + std::string(one_search) + " AND day = ?4";
const std::string previous_sql = select_full + "FROM serp_snapshots " + std::string(one_search) +
                                 " AND day < ?4\nORDER BY day DESC LIMIT 1";
const std::string previous_sure_sql = select_full + "FROM serp_snapshots " +
                                      std::string(one_search) +
                                      " AND day < ?4 AND unsure = 0\nORDER BY day DESC LIMIT 1";
const std::string ids_as_of_sql = "SELECT day, result_ids FROM serp_snapshots\n" +
                                  std::string(one_search) +
                                  " AND day <= ?4\nORDER BY day DESC LIMIT 1";
const std::string estimate_sql =
    "SELECT est_metrics_version, est_bundle_version, est_confidence, est_inputs, "
    "est_computed_at,\nest_scoring_fp\nFROM serp_snapshots " +
    std::string(one_search) + " AND day = ?4";
const std::string previous_sure_list_sql = select_full + "FROM serp_snapshots " +
                                           std::string(one_search) +
                                           " AND day < ?4 AND unsure = 0\nORDER BY day DESC "
                                           "LIMIT ?5";
const std::string latest_serps_sql =
    "SELECT t.keyword_id, t.country, " + prefixed_columns() +
    "\nFROM projects p\n"
    "JOIN keywords k ON k.project_id = p.id\n"
    "JOIN terms t ON t.keyword_id = k.id\n"
    "JOIN project_markets m ON m.project_id = p.id AND m.country = t.country\n"
    "JOIN serp_snapshots s ON s.id = (\n"
    "SELECT s2.id FROM serp_snapshots s2\n"
    "WHERE s2.store = p.store AND s2.country = t.country AND s2.phrase = t.phrase\n"
    "ORDER BY s2.day DESC LIMIT 1)\n"
    "WHERE p.id = ?1\n"
    "ORDER BY t.keyword_id, m.position";
const std::string result_counts_sql = "SELECT day, result_count, unsure FROM serp_snapshots\n" +
                                      std::string(one_search) +
                                      " AND day BETWEEN ?4 AND ?5\nORDER BY day";
const std::string ids_between_sql = "SELECT result_ids FROM serp_snapshots\n" +
                                    std::string(one_search) +
                                    " AND day >= ?4 AND day <= ?5\nORDER BY day ASC";
const std::string has_results_sql = "SELECT EXISTS (SELECT 1 FROM serp_snapshots\n" +
                                    std::string(one_search) +
                                    " AND day BETWEEN ?4 AND ?5\n"
                                    "AND json_array_length(result_ids) > 0)";
constexpr std::string_view recent_tops_sql =
    "SELECT top FROM serp_snapshots\n"
    "WHERE store = ?1 AND country = ?2 AND checked_at >= ?3\n"
    "ORDER BY checked_at DESC, id DESC LIMIT ?4";
constexpr std::string_view recent_apps_sql =
    "SELECT j.value FROM serp_snapshots s, json_each(s.top) j\n"
    "WHERE s.store = ?1 AND s.country = ?2 AND s.checked_at >= ?3\n"
    "AND json_extract(j.value, '$.id') IN (SELECT value FROM json_each(?4))\n"
    "ORDER BY s.checked_at DESC, s.id DESC";
constexpr std::string_view check_log_sql =
    "INSERT INTO check_log (project_id, job_id, store, country, phrase, outcome, error,\n"
    "duration_ms, checked_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

constexpr std::uint8_t max_metric = 100;

std::string_view trimmed(std::string_view phrase) {
    return trim_unicode(phrase);
}

std::uint32_t saturate_u32(std::uint64_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

nlohmann::json json_list(std::span<const std::string> texts) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& text : texts) list.push_back(text);
    return list;
}

StorageResult<SerpSnapshot> snapshot_reader(const Row& row) {
    return serp_snapshot_from_row(row, 0);
}

// A single full row of one search, selected by `sql` with the day as ?4 when given.
StorageResult<std::optional<SerpSnapshot>> one_snapshot(Connection& conn, const std::string& sql,
                                                        Store store, std::string_view country,
                                                        std::string_view phrase,
                                                        std::optional<Day> day) {
    const auto code = VQ_TRY(validate_country(country));
    if (day) return query_optional(conn, sql, snapshot_reader, store, code, trimmed(phrase), *day);
    return query_optional(conn, sql, snapshot_reader, store, code, trimmed(phrase));
}

StorageResult<std::vector<AppSummary>> apps_column(const Row& row) {
    return row.get<std::vector<AppSummary>>(0);
}

}  // namespace

Status upsert_snapshot(Connection& conn, Store store, std::string_view country,
                       std::string_view phrase, Day day, const std::vector<std::string>& result_ids,
                       const std::vector<AppSummary>& top, std::optional<std::uint8_t> volume,
                       std::optional<std::uint8_t> difficulty, UtcTime checked_at) {
    const auto code = VQ_TRY(validate_country(country));
    VQ_TRY(execute(conn, upsert_sql, store, code, trimmed(phrase), day, json_list(result_ids),
                   app_summaries_to_json(top), volume, difficulty, checked_at));
    return {};
}

Status save_snapshot_estimate(Connection& conn, std::int64_t id, std::optional<std::uint8_t> volume,
                              std::optional<std::uint8_t> difficulty,
                              const EstimateProvenance& provenance, UtcTime computed_at) {
    if ((volume && *volume > max_metric) || (difficulty && *difficulty > max_metric)) {
        return unexpected(StorageError::invalid_input("metric must be 0..=100"));
    }
    const std::optional<std::string> fingerprint =
        provenance.scoring_fp ? std::optional(scoring_fp_text(*provenance.scoring_fp))
                              : std::nullopt;
    const auto changed =
        VQ_TRY(execute(conn, save_estimate_sql, id, volume, difficulty, provenance.metrics_version,
                       provenance.bundle_version, confidence_text(provenance.confidence),
                       estimate_inputs_to_json(provenance.inputs), computed_at, fingerprint));
    if (changed == 0) return unexpected(StorageError::not_found("snapshot", id));
    return {};
}

Status save_result_count(Connection& conn, std::int64_t id, std::uint64_t result_count,
                         bool unsure) {
    VQ_TRY(execute(conn, save_result_count_sql, id, saturate_u32(result_count),
                   std::int64_t{unsure ? 1 : 0}));
    return {};
}

StorageResult<SerpSnapshot> save_serp_snapshot(Connection& conn, const SnapshotWrite& page,
                                               const std::optional<SnapshotEstimate>& estimate,
                                               bool unsure) {
    const auto code = VQ_TRY(validate_country(page.country));
    const std::string phrase(trimmed(page.phrase));
    if (phrase.empty()) return unexpected(StorageError::invalid_input("phrase must not be empty"));
    return run_atomic(conn, [&](Connection& c) -> StorageResult<SerpSnapshot> {
        VQ_TRY(upsert_snapshot(c, page.store, code, phrase, page.day, *page.result_ids, *page.top,
                               std::nullopt, std::nullopt, page.checked_at));
        auto row = VQ_TRY(read_snapshot_on_day(c, page.store, code, phrase, page.day));
        if (!row) return unexpected(StorageError::not_found("snapshot", phrase));
        if (estimate) {
            VQ_TRY(save_snapshot_estimate(c, row->id, estimate->volume, estimate->difficulty,
                                          estimate->provenance, estimate->computed_at));
            row->volume = estimate->volume;
            row->difficulty = estimate->difficulty;
        }
        VQ_TRY(save_result_count(c, row->id, page.result_ids->size(), unsure));
        return std::move(*row);
    });
}

StorageResult<std::optional<SerpSnapshot>> read_latest_snapshot(Connection& conn, Store store,
                                                                std::string_view country,
                                                                std::string_view phrase) {
    return one_snapshot(conn, latest_sql, store, country, phrase, std::nullopt);
}

StorageResult<std::optional<SerpSnapshot>> read_snapshot_on_day(Connection& conn, Store store,
                                                                std::string_view country,
                                                                std::string_view phrase, Day day) {
    return one_snapshot(conn, on_day_sql, store, country, phrase, day);
}

StorageResult<std::optional<SerpSnapshot>> read_previous_snapshot(Connection& conn, Store store,
                                                                  std::string_view country,
                                                                  std::string_view phrase,
                                                                  Day day) {
    return one_snapshot(conn, previous_sql, store, country, phrase, day);
}

StorageResult<std::optional<SerpSnapshot>> read_previous_sure_snapshot(
    Connection& conn, Store store, std::string_view country, std::string_view phrase, Day day) {
    return one_snapshot(conn, previous_sure_sql, store, country, phrase, day);
}

StorageResult<std::optional<DayResultIds>> read_result_ids_as_of(Connection& conn, Store store,
                                                                 std::string_view country,
                                                                 std::string_view phrase, Day day) {
    const auto code = VQ_TRY(validate_country(country));
    return query_optional(
        conn, ids_as_of_sql,
        [](const Row& row) -> StorageResult<DayResultIds> {
            DayResultIds out;
            VQ_TRY(row.read(0, out.day, out.result_ids));
            return out;
        },
        store, code, trimmed(phrase), day);
}

StorageResult<std::optional<StoredEstimate>> read_snapshot_estimate(Connection& conn, Store store,
                                                                    std::string_view country,
                                                                    std::string_view phrase,
                                                                    Day day) {
    const auto code = VQ_TRY(validate_country(country));
    return query_optional(
        conn, estimate_sql,
        [](const Row& row) -> StorageResult<StoredEstimate> {
            StoredEstimate e;
            VQ_TRY(row.read(0, e.metrics_version, e.bundle_version, e.confidence, e.inputs,
                            e.computed_at_ms, e.scoring_fp));
            return e;
        },
        store, code, trimmed(phrase), day);
}

StorageResult<std::vector<SerpSnapshot>> list_previous_sure_snapshots(Connection& conn, Store store,
                                                                      std::string_view country,
                                                                      std::string_view phrase,
                                                                      Day day,
                                                                      std::uint32_t limit) {
    const auto code = VQ_TRY(validate_country(country));
    return query_list(conn, previous_sure_list_sql, snapshot_reader, store, code, trimmed(phrase),
                      day, limit);
}

StorageResult<std::vector<TermSnapshot>> read_latest_serps(Connection& conn,
                                                           std::int64_t project_id) {
    return query_list(
        conn, latest_serps_sql,
        [](const Row& row) -> StorageResult<TermSnapshot> {
            TermSnapshot out;
            VQ_TRY(row.read(0, out.keyword_id, out.country));
            out.snapshot = VQ_TRY(serp_snapshot_from_row(row, 2));
            return out;
        },
        project_id);
}

StorageResult<std::vector<ResultCountDay>> list_result_counts(Connection& conn, Store store,
                                                              std::string_view country,
                                                              std::string_view phrase, Day from,
                                                              Day to) {
    const auto code = VQ_TRY(validate_country(country));
    return query_list(
        conn, result_counts_sql,
        [](const Row& row) -> StorageResult<ResultCountDay> {
            ResultCountDay out;
            VQ_TRY(row.read(0, out.day, out.result_count, out.unsure));
            return out;
        },
        store, code, trimmed(phrase), from, to);
}

StorageResult<std::vector<std::vector<std::string>>> list_result_ids_between(
    Connection& conn, Store store, std::string_view country, std::string_view phrase, Day from,
    Day to) {
    const auto code = VQ_TRY(validate_country(country));
    return query_list(conn, ids_between_sql, first_column<std::vector<std::string>>, store, code,
                      trimmed(phrase), from, to);
}

StorageResult<bool> has_results_between(Connection& conn, Store store, std::string_view country,
                                        std::string_view phrase, Day from, Day to) {
    const auto code = VQ_TRY(validate_country(country));
    return query_one(conn, has_results_sql, first_column<bool>, store, code, trimmed(phrase), from,
                     to);
}

StorageResult<std::vector<std::vector<AppSummary>>> list_recent_tops(Connection& conn, Store store,
                                                                     std::string_view country,
                                                                     UtcTime since,
                                                                     std::uint32_t limit) {
    const auto code = VQ_TRY(validate_country(country));
    return query_list(conn, recent_tops_sql, apps_column, store, code, since, limit);
}

StorageResult<std::vector<AppSummary>> list_recent_app_summaries(Connection& conn, Store store,
                                                                 std::string_view country,
                                                                 UtcTime since,
                                                                 std::span<const std::string> ids) {
    const auto code = VQ_TRY(validate_country(country));
    return query_list(
        conn, recent_apps_sql,
        [](const Row& row) -> StorageResult<AppSummary> {
            const auto text = VQ_TRY(row.get<std::string>(0));
            auto app = parse_app_summary(text);
            if (!app) return unexpected(row.conversion_error(0, app.error()));
            return std::move(*app);
        },
        store, code, since, json_list(ids));
}

Status insert_check_log(Connection& conn, const CheckLogEntry& entry) {
    const auto code = VQ_TRY(validate_country(entry.country));
    VQ_TRY(execute(conn, check_log_sql, entry.project_id, entry.job_id, entry.store, code,
                   trimmed(entry.phrase), entry.outcome, entry.error, entry.duration_ms,
                   entry.checked_at));
    return {};
}

}  // namespace vorlaquin::storage
