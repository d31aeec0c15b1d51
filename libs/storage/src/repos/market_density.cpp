#include "vorlaquin/storage/market_density.hpp"

namespace vorlaquin::storage {
namespace {

const std::string select_density =
    "SELECT " + std::string(market_density_columns) + " FROM market_density";
const std::string list_sql =
    select_density + " WHERE store = ?1 AND day >= ?2\nORDER BY day DESC, country";
const std::string read_sql = select_density + " WHERE store = ?1 AND country = ?2 AND day = ?3";
const std::string calibrated_sql = select_density +
                                   "\nWHERE store = ?1 AND country = ?2 AND density IS NOT NULL "
                                   "AND shared_apps > 0\nAND day >= ?3 AND day < ?4\n"
                                   "ORDER BY day DESC LIMIT 1";

constexpr std::string_view save_sql =
    "INSERT INTO market_density (store, country, day, density, shared_apps, computed_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
    "ON CONFLICT (store, country, day) DO UPDATE SET\n"
    "density = excluded.density, shared_apps = excluded.shared_apps,\n"
    "computed_at = excluded.computed_at";
constexpr std::string_view delete_before_sql = "DELETE FROM market_density WHERE day < ?1";

StorageResult<MarketDensityRow> density_row(const Row& row) {
    return market_density_from_row(row);
}

}  // namespace

StorageResult<MarketDensityRow> market_density_from_row(const Row& row, int first) {
    MarketDensityRow r;
    VQ_TRY(row.read(first, r.store, r.country, r.day, r.density, r.shared_apps, r.computed_at));
    return r;
}

StorageResult<std::vector<MarketDensityRow>> list_market_density(Connection& conn, Store store,
                                                                 Day since) {
    return query_list(conn, list_sql, density_row, store, since);
}

StorageResult<std::optional<MarketDensityRow>> read_market_density(Connection& conn, Store store,
                                                                   std::string_view country,
                                                                   Day day) {
    return query_optional(conn, read_sql, density_row, store, country, day);
}

StorageResult<std::optional<MarketDensityRow>> read_calibrated_density(Connection& conn,
                                                                       Store store,
                                                                       std::string_view country,
                                                                       Day from, Day until) {
    return query_optional(conn, calibrated_sql, density_row, store, country, from, until);
}

StorageResult<MarketDensityRow> save_market_density(Connection& conn, Store store,
                                                    std::string_view country, Day day,
                                                    std::optional<double> density,
                                                    std::uint32_t shared_apps,
                                                    UtcTime computed_at) {
    VQ_TRY(execute(conn, save_sql, store, country, day, density, shared_apps, computed_at));
    return found_or(read_market_density(conn, store, country, day), "market density", country);
}

StorageResult<std::int64_t> delete_market_density_before(Connection& conn, Day day) {
    return execute(conn, delete_before_sql, day);
}

}  // namespace vorlaquin::storage
