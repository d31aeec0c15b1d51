// Rating history: a project's average store rating and rating count per market country and day,
// one point per rank check (the last check of a day wins).
//
// Operations run on the connection the caller holds; failures are StorageError `Database` (the
// table refuses a rating outside 0 to 5 and a country that is not two characters; a count above
// the largest signed 64-bit value cannot be stored and is a conversion failure).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct RatingPoint {
    std::string country;
    Day day;
    std::optional<float> rating;
    std::uint64_t rating_count = 0;

    bool operator==(const RatingPoint&) const = default;
};

inline constexpr std::string_view rating_point_columns = "country, day, rating, rating_count";

StorageResult<RatingPoint> rating_point_from_row(const Row& row, int first = 0);

Status upsert_rating_history(Connection& conn, std::int64_t project_id, std::string_view country,
                             Day day, std::optional<float> rating, std::uint64_t rating_count);
// Points from `from` on (included), by country, then day.
StorageResult<std::vector<RatingPoint>> list_rating_history(Connection& conn,
                                                            std::int64_t project_id, Day from);

}  // namespace vorlaquin::storage
