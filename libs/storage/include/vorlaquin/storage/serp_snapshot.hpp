// One stored search of `serp_snapshots` (one store, market, phrase and local day) and its row reader.
// The reader touches only the ten columns the table has had since schema version 1, so code
// migrations can use it on a database that is still being migrated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct SerpSnapshot {
    std::int64_t id = 0;
    Store store = Store::apple;
    std::string country;
    std::string phrase;
    Day day;
    std::vector<std::string> result_ids;  // store order; a rank is a 1-based position here
    std::vector<AppSummary> top;
    std::optional<std::uint8_t> volume;      // 0..100
    std::optional<std::uint8_t> difficulty;  // 0..100
    UtcTime checked_at;

    bool operator==(const SerpSnapshot&) const = default;
};

inline constexpr std::string_view serp_snapshot_columns =
    "id, store, country, phrase, day, result_ids, top, volume, difficulty, checked_at";

// Reads the ten columns starting at `first`. Any unreadable column (including JSON that is not a
// list of app summaries) fails the whole read with a `Database` conversion failure.
StorageResult<SerpSnapshot> serp_snapshot_from_row(const Row& row, int first = 0);

// The `top` column: a JSON array of app summaries.
Status read_column(const Row& row, int index, std::vector<AppSummary>& out);

}  // namespace vorlaquin::storage
