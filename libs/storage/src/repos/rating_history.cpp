#include "vorlaquin/storage/rating_history.hpp"

#include "history_common.hpp"

namespace vorlaquin::storage {
namespace {

const std::string list_sql =
    history_common::select_sql(rating_point_columns,
                               "FROM rating_history WHERE project_id = ?1 AND day >= ?2 "
                               "ORDER BY country, day");

constexpr std::string_view upsert_sql =
    "INSERT INTO rating_history (project_id, country, day, rating, rating_count) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id, country, day) DO UPDATE SET "
    "rating = excluded.rating, rating_count = excluded.rating_count";

}  // namespace

StorageResult<RatingPoint> rating_point_from_row(const Row& row, int first) {
    RatingPoint p;
    std::optional<double> rating;
    std::int64_t count = 0;
    VQ_TRY(row.read(first, p.country, p.day, rating, count));
    // A negative count is damage, not "no ratings": it fails the read rather than reading as 0.
    if (count < 0) return unexpected(row.range_error(first + 3, count));
    if (rating) p.rating = static_cast<float>(*rating);
    p.rating_count = static_cast<std::uint64_t>(count);
    return p;
}

Status upsert_rating_history(Connection& conn, std::int64_t project_id, std::string_view country,
                             Day day, std::optional<float> rating, std::uint64_t rating_count) {
    if (rating_count > static_cast<std::uint64_t>(INT64_MAX)) {
        return unexpected(StorageError::access(
            {.failure = DbFailure::conversion,
             .text = "rating count " + std::to_string(rating_count) + " is too large to store",
             .column = 4,
             .sql_type = "INTEGER"}));
    }
    std::optional<double> wide;
    if (rating) wide = static_cast<double>(*rating);
    VQ_TRY(execute(conn, upsert_sql, project_id, country, day, wide,
                   static_cast<std::int64_t>(rating_count)));
    return {};
}

StorageResult<std::vector<RatingPoint>> list_rating_history(Connection& conn,
                                                            std::int64_t project_id, Day from) {
    return query_list(
        conn, list_sql, [](const Row& r) { return rating_point_from_row(r); }, project_id, from);
}

}  // namespace vorlaquin::storage
