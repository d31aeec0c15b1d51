#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/rating_history.hpp"

namespace vorlaquin::storage {
namespace {

using namespace std::chrono;
using testing::error_text;

Day day(int d) {
    return Day{year{2024} / May / d};
}

class RatingHistory : public testing::HistoryRepoTest {};

TEST_F(RatingHistory, LastPointOfADayWinsAndListStartsAtFrom) {
    const struct {
        const char* country;
        int d;
        std::optional<float> rating;
        std::uint64_t count;
    } points[] = {
        {"us", 2, 4.5f, 10}, {"us", 2, 4.0f, 12}, {"de", 3, std::nullopt, 0},
        {"us", 1, 3.0f, 5},  {"de", 1, 2.0f, 1},  {"us", 4, 4.25f, 14},
    };
    for (const auto& p : points) {
        VQ_ASSERT_OK(upsert_rating_history(conn(), 1, p.country, day(p.d), p.rating, p.count));
    }
    VQ_ASSERT_OK(upsert_rating_history(conn(), 2, "us", day(3), 1.0f, 1));
    EXPECT_EQ(
        VQ_ASSERT_OK(list_rating_history(conn(), 1, day(2))),
        (std::vector<RatingPoint>{
            {"de", day(3), std::nullopt, 0}, {"us", day(2), 4.0f, 12}, {"us", day(4), 4.25f, 14}}));
}

TEST_F(RatingHistory, IntegerRatingsReadAsFloats) {
    ASSERT_TRUE(
        conn().execute_batch("INSERT INTO rating_history VALUES (1, 'us', '2024-05-01', 4, 7)"));
    EXPECT_EQ(VQ_ASSERT_OK(list_rating_history(conn(), 1, day(1)))[0].rating, 4.0f);
}

TEST_F(RatingHistory, RefusedAndUnreadableValues) {
    EXPECT_EQ(
        error_text(upsert_rating_history(conn(), 1, "us", day(1), 1.0f, std::uint64_t{1} << 63)),
        "database error: conversion error from type INTEGER at index 4: rating count "
        "9223372036854775808 is too large to store");
    auto out_of_range = upsert_rating_history(conn(), 1, "us", day(1), 5.5f, 1);
    ASSERT_FALSE(out_of_range);
    EXPECT_TRUE(out_of_range.error().is_constraint_violation());

    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "INSERT INTO rating_history VALUES (1, 'us', '2024-05-01', 4, -1);"
                             "PRAGMA ignore_check_constraints = OFF"));
    EXPECT_EQ(error_text(list_rating_history(conn(), 1, day(1))),
              "database error: integral value out of range at index 3: -1");
}

}  // namespace
}  // namespace vorlaquin::storage
