#include "vorlaquin/storage/listing_coverage.hpp"

#include <algorithm>

#include "history_common.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {
namespace {

const std::string list_sql = history_common::select_sql(
    coverage_columns, "FROM listing_coverage WHERE project_id = ?1 ORDER BY keyword_id, country");

constexpr std::string_view upsert_sql =
    "INSERT INTO listing_coverage (keyword_id, country, project_id, phrase, covered, field, "
    "checked_at, changed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT (keyword_id, country) DO UPDATE SET "
    "phrase = excluded.phrase, covered = excluded.covered, field = excluded.field, "
    "checked_at = excluded.checked_at, changed_at = excluded.changed_at";
constexpr std::string_view delete_sql =
    "DELETE FROM listing_coverage WHERE keyword_id = ?1 AND country = ?2";

}  // namespace

StorageResult<CoverageRow> coverage_from_row(const Row& row, int first) {
    CoverageRow c;
    VQ_TRY(row.read(first, c.keyword_id, c.country, c.phrase, c.covered, c.field, c.checked_at,
                    c.changed_at));
    return c;
}

StorageResult<std::vector<CoverageRow>> list_listing_coverage(Connection& conn,
                                                              std::int64_t project_id) {
    return query_list(
        conn, list_sql, [](const Row& r) { return coverage_from_row(r); }, project_id);
}

StorageResult<std::vector<CoverageInput>> save_listing_coverage(
    Connection& conn, std::int64_t project_id, const std::vector<CoverageInput>& items,
    UtcTime now) {
    const auto previous = VQ_TRY(list_listing_coverage(conn, project_id));
    std::vector<bool> reported(previous.size(), false);
    std::vector<CoverageInput> flips;
    for (const auto& item : items) {
        const auto country = VQ_TRY(validate_country(item.country));
        const auto it = std::find_if(previous.begin(), previous.end(), [&](const CoverageRow& p) {
            return p.keyword_id == item.keyword_id && p.country == country;
        });
        std::optional<UtcTime> changed_at;
        bool flip = false;
        if (it != previous.end()) {
            reported[static_cast<std::size_t>(it - previous.begin())] = true;
            flip = it->covered != item.covered;
            changed_at = flip ? std::optional<UtcTime>(now) : it->changed_at;
        }
        VQ_TRY(execute_cached(conn, upsert_sql, item.keyword_id, country, project_id, item.phrase,
                              std::int64_t{item.covered ? 1 : 0}, item.field, now, changed_at));
        if (flip) flips.push_back(item);
    }
    for (std::size_t i = 0; i < previous.size(); ++i) {
        if (reported[i]) continue;
        VQ_TRY(execute_cached(conn, delete_sql, previous[i].keyword_id, previous[i].country));
    }
    return flips;
}

}  // namespace vorlaquin::storage
