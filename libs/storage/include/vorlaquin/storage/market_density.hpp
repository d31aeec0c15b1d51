// Market density per store, country and UTC day (`market_density`): a market's signal relative to
// the US store's, which makes difficulty estimates comparable across markets, with the number of
// apps the comparison rested on. A NULL density means no calibration was possible that day.
//
// Runs on the connection the caller holds; nothing opens a savepoint. Failures: `Database` (a
// density outside (0, 1] fails the table's check; a row that cannot be read fails the whole read),
// NotFound "market density {country} not found" when a save cannot read its own row back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct MarketDensityRow {
    Store store = Store::apple;
    std::string country;
    Day day;
    std::optional<double> density;  // none: the default density was used
    std::uint32_t shared_apps = 0;
    UtcTime computed_at;

    bool operator==(const MarketDensityRow&) const = default;
};

inline constexpr std::string_view market_density_columns =
    "store, country, day, density, shared_apps, computed_at";

StorageResult<MarketDensityRow> market_density_from_row(const Row& row, int first = 0);

// The store's rows from `since` on: newest day first, countries in text order within a day.
StorageResult<std::vector<MarketDensityRow>> list_market_density(Connection& conn, Store store,
                                                                 Day since);
StorageResult<std::optional<MarketDensityRow>> read_market_density(Connection& conn, Store store,
                                                                   std::string_view country,
                                                                   Day day);
// The newest calibrated row (a density and at least one shared app) in [from, until).
StorageResult<std::optional<MarketDensityRow>> read_calibrated_density(Connection& conn,
                                                                       Store store,
                                                                       std::string_view country,
                                                                       Day from, Day until);
// Inserts or replaces the day's values (a none density included) and gives the stored row.
StorageResult<MarketDensityRow> save_market_density(Connection& conn, Store store,
                                                    std::string_view country, Day day,
                                                    std::optional<double> density,
                                                    std::uint32_t shared_apps, UtcTime computed_at);
// Deletes the rows of days before `day` (the day itself stays); gives the number deleted.
StorageResult<std::int64_t> delete_market_density_before(Connection& conn, Day day);

}  // namespace vorlaquin::storage
