// Listing coverage: per tracked keyword and market country, whether the app's own listing text
// covers the keyword's phrase and in which field, with the time that result last flipped. The
// coverage workflow hands over the project's complete result on each save.
//
// Operations run on the writer connection the caller holds. `save_listing_coverage` opens no
// savepoint: a failure (InvalidInput for a bad country code, `Database` for a missing keyword or
// another SQLite failure) leaves the items before it written and deletes nothing; the next save,
// which states the whole coverage again, brings the table back in line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct CoverageRow {
    std::int64_t keyword_id = 0;
    std::string country;  // lower-case two-letter code
    std::string phrase;
    bool covered = false;
    std::optional<std::string> field;  // title, subtitle, keywords, short_description or combined
    UtcTime checked_at;
    std::optional<UtcTime> changed_at;  // none while nothing changed since the first reading

    bool operator==(const CoverageRow&) const = default;
};

// One item of a save, and of the flips it gives back.
struct CoverageInput {
    std::string country;
    std::string phrase;
    std::optional<std::string> field;
    std::int64_t keyword_id = 0;
    bool covered = false;

    bool operator==(const CoverageInput&) const = default;
};

inline constexpr std::string_view coverage_columns =
    "keyword_id, country, phrase, covered, field, checked_at, changed_at";

StorageResult<CoverageRow> coverage_from_row(const Row& row, int first = 0);

// By keyword id, then country.
StorageResult<std::vector<CoverageRow>> list_listing_coverage(Connection& conn,
                                                              std::int64_t project_id);
// Makes the stored coverage equal to `items` and gives the items whose covered value flipped
// against the stored one, in input order.
StorageResult<std::vector<CoverageInput>> save_listing_coverage(
    Connection& conn, std::int64_t project_id, const std::vector<CoverageInput>& items,
    UtcTime now);

}  // namespace vorlaquin::storage
