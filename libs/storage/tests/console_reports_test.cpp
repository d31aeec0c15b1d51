#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/console_reports.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

// June 2024, running on into July (day(31) is July 1).
Day day(int d) {
    return *parse_day("2024-06-01") + std::chrono::days(d - 1);
}

std::string repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

class ConsoleReports : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(conn().execute_batch(
            "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
            "updated_at) VALUES (1, 'google', 'a', 'mine', 'A', 'us', 0, 0), "
            "(2, 'google', 'b', 'mine', 'B', 'us', 0, 0)"));
    }
    std::vector<PlayTrafficRow> traffic(std::int64_t project) {
        return VQ_ASSERT_OK(list_play_traffic(conn(), project, day(1), day(30)));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(ConsoleReports, ReplacingPlayDaysDeletesTheRangeThenSumsTheBatch) {
    VQ_ASSERT_OK(replace_play_days(
        conn(), 1, day(1), day(30),
        {{day(1), "search", 5, 1}, {day(10), "browse", 7, 2}, {day(20), "search", 1, 1}},
        {{day(10), "photo", 3, 1}}));
    VQ_ASSERT_OK(replace_play_days(conn(), 2, day(1), day(30), {{day(10), "search", 9, 9}}, {}));
    VQ_ASSERT_OK(replace_play_days(
        conn(), 1, day(5), day(15),
        {{day(10), "search", 2, 1}, {day(10), "search", 3, 2}, {day(31), "other", 1, 0}},
        {{day(10), "editor", 4, 4}}));
    EXPECT_EQ(VQ_ASSERT_OK(list_play_traffic(conn(), 1, day(1), day(31))),
              (std::vector<PlayTrafficRow>{{day(1), "search", 5, 1},
                                           {day(10), "search", 5, 3},
                                           {day(20), "search", 1, 1},
                                           {day(31), "other", 1, 0}}));
    EXPECT_EQ(VQ_ASSERT_OK(list_play_term_totals(conn(), 1, day(1), day(30), 10)),
              (std::vector<PlayTermTotal>{{"editor", 4, 4}}));
    VQ_ASSERT_OK(replace_play_days(conn(), 1, day(1), day(31), {}, {}));
    EXPECT_TRUE(traffic(1).empty());
    EXPECT_EQ(traffic(2).size(), 1u);
    VQ_ASSERT_OK(delete_play_data(conn(), 2));
    EXPECT_TRUE(traffic(2).empty());
}

TEST_F(ConsoleReports, AFailedReplaceLeavesTheTablesAsTheyWere) {
    VQ_ASSERT_OK(replace_play_days(conn(), 1, day(1), day(30), {{day(1), "search", 5, 1}}, {}));
    const auto failed = replace_play_days(conn(), 1, day(1), day(30), {{day(2), "search", 1, 1}},
                                          {{day(2), std::string(201, 'x'), 1, 1}});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is_constraint_violation());
    EXPECT_EQ(traffic(1), (std::vector<PlayTrafficRow>{{day(1), "search", 5, 1}}));
}

TEST_F(ConsoleReports, CountsAreClampedAndTermTotalsOrdered) {
    VQ_ASSERT_OK(replace_play_days(conn(), 1, day(1), day(30), {{day(1), "search", UINT64_MAX, 0}},
                                   {{day(1), "b", 3, 2},
                                    {day(2), "b", 1, 0},
                                    {day(1), "a", 6, 2},
                                    {day(1), "c", 6, 2},
                                    {day(1), "d", 0, 3}}));
    EXPECT_EQ(traffic(1)[0].visitors, static_cast<std::uint64_t>(INT64_MAX));
    std::vector<std::string> order;
    for (const auto& t : VQ_ASSERT_OK(list_play_term_totals(conn(), 1, day(1), day(30), 3))) {
        order.push_back(t.term);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"d", "a", "c"}));
    EXPECT_EQ(VQ_ASSERT_OK(list_play_term_totals(conn(), 1, day(1), day(1), 10)).back(),
              (PlayTermTotal{"b", 3, 2}));
}

TEST_F(ConsoleReports, ReportsAndFailedAttempts) {
    EXPECT_TRUE(VQ_ASSERT_OK(list_search_term_reports(conn(), 1)).empty());
    EXPECT_EQ(VQ_ASSERT_OK(read_search_term_report(conn(), 1, 30)), std::nullopt);

    VQ_ASSERT_OK(record_search_terms_error(conn(), 1, 30, "timeout", at_ms(5)));
    EXPECT_EQ(VQ_ASSERT_OK(read_search_term_report(conn(), 1, 30)),
              (SearchTermReport{.days = 30, .checked_at = at_ms(5), .error = "timeout"}));

    const SearchTermReport good{.days = 30,
                                .start_day = day(1),
                                .end_day = day(30),
                                .campaigns = 3,
                                .fetched_at = at_ms(10),
                                .checked_at = at_ms(10),
                                .error = "ignored",
                                .warning = repeat("\u00e9", 501)};
    const std::vector<SearchTermStat> stats{
        {"us", "photo", "photo", "EXACT", "search", 1, 100, 5, 1},
        {"gb", "", std::nullopt, std::nullopt, std::nullopt, 0, 100, 9, 0},
        {"us", "edit", "edit", "BROAD", "search", 2, 300, 1, 0}};
    VQ_ASSERT_OK(save_search_term_report(conn(), 1, good, stats));
    auto stored = good;
    stored.error.reset();
    stored.warning = repeat("\u00e9", 500);
    EXPECT_EQ(VQ_ASSERT_OK(read_search_term_report(conn(), 1, 30)), stored);
    const std::vector<SearchTermStat> ordered{stats[2], stats[1], stats[0]};
    EXPECT_EQ(VQ_ASSERT_OK(list_search_term_stats(conn(), 1, 30)), ordered);

    // A later failure only moves checked_at and sets the error; the good report stays.
    VQ_ASSERT_OK(record_search_terms_error(conn(), 1, 30, repeat("x", 600), at_ms(20)));
    auto failed = stored;
    failed.checked_at = at_ms(20);
    failed.error = repeat("x", 500);
    EXPECT_EQ(VQ_ASSERT_OK(read_search_term_report(conn(), 1, 30)), failed);
    EXPECT_EQ(VQ_ASSERT_OK(list_search_term_stats(conn(), 1, 30)), ordered);

    // The next success clears the error and replaces the rows whole.
    VQ_ASSERT_OK(save_search_term_report(conn(), 1, good, {stats[0]}));
    EXPECT_EQ(VQ_ASSERT_OK(read_search_term_report(conn(), 1, 30))->error, std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(list_search_term_stats(conn(), 1, 30)),
              std::vector<SearchTermStat>{stats[0]});

    VQ_ASSERT_OK(record_search_terms_error(conn(), 1, 7, "x", at_ms(1)));
    std::vector<std::uint32_t> periods;
    for (const auto& r : VQ_ASSERT_OK(list_search_term_reports(conn(), 1))) {
        periods.push_back(r.days);
    }
    EXPECT_EQ(periods, (std::vector<std::uint32_t>{7, 30}));
}

TEST_F(ConsoleReports, BadPeriodsAndDuplicateRowsWriteNothing) {
    const std::string refused = "invalid input: search-terms period must be 7, 30 or 90 days, not ";
    EXPECT_EQ(error_text(record_search_terms_error(conn(), 1, 14, "x", at_ms(1))), refused + "14");
    EXPECT_EQ(error_text(save_search_term_report(conn(), 1, {.days = 0}, {})), refused + "0");
    const SearchTermStat row{"us", "photo", {}, {}, {}, 1, 1, 1, 1};
    const auto duplicate = save_search_term_report(conn(), 1, {.days = 7}, {row, row});
    ASSERT_FALSE(duplicate);
    EXPECT_TRUE(duplicate.error().is_constraint_violation());
    EXPECT_TRUE(VQ_ASSERT_OK(list_search_term_reports(conn(), 1)).empty());
}

}  // namespace
}  // namespace vorlaquin::storage
