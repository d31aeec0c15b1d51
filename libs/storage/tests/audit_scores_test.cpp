#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/audit_scores.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

using testing::error_text;

using namespace std::chrono;

Day day(int d) {
    return Day{year{2024} / July / d};
}

class AuditScores : public testing::HistoryRepoTest {
  protected:
    void old_scale(int d, int total) {
        VQ_ASSERT_OK(execute(conn(),
                             "INSERT INTO audit_scores (project_id, day, total, scale) "
                             "VALUES (1, ?1, ?2, 1)",
                             day(d), total));
    }
    // The audit's recording sequence, in one transaction as its caller runs it.
    std::optional<AuditScorePoint> record(int d, std::uint8_t total) {
        return VQ_ASSERT_OK(
            run_atomic(conn(), [&](Connection& c) -> StorageResult<std::optional<AuditScorePoint>> {
                if (auto old = VQ_TRY(read_old_scale_audit_score(c, 1))) {
                    VQ_TRY(rebase_audit_scores(c, 1, std::int32_t{total} - old->total));
                }
                auto previous = VQ_TRY(read_audit_score_before(c, 1, day(d)));
                VQ_TRY(upsert_audit_score(c, 1, day(d), total));
                return previous;
            }));
    }
    std::vector<int> totals() {
        std::vector<int> out;
        for (const auto& p : VQ_ASSERT_OK(list_audit_scores(conn(), 1, 100)))
            out.push_back(p.total);
        return out;
    }
};

TEST_F(AuditScores, FirstCurrentScaleTotalRebasesOlderTotals) {
    const struct {
        std::vector<int> old;  // oldest first, on days 1, 2, ...
        std::uint8_t total;
        std::vector<int> expected;
    } cases[] = {
        {{40, 55, 60}, 72, {52, 67, 72, 72}},
        {{20, 95}, 60, {0, 60, 60}},
        {{50, 10}, 100, {100, 100, 100}},
        {{}, 30, {30}},
    };
    for (const auto& c : cases) {
        VQ_ASSERT_OK(execute(conn(), "DELETE FROM audit_scores"));
        for (std::size_t i = 0; i < c.old.size(); ++i) old_scale(static_cast<int>(i) + 1, c.old[i]);
        EXPECT_TRUE(VQ_ASSERT_OK(list_audit_scores(conn(), 1, 100)).empty());  // old scale unlisted
        const auto previous = record(20, c.total);
        EXPECT_EQ(totals(), c.expected) << int{c.total};
        if (!c.old.empty()) {
            EXPECT_EQ(previous->total, c.total);
        }
        EXPECT_EQ(VQ_ASSERT_OK(read_old_scale_audit_score(conn(), 1)), std::nullopt);
    }
}

TEST_F(AuditScores, SameDayReplacesAndBeforeIgnoresTheDay) {
    EXPECT_EQ(record(5, 40), std::nullopt);
    EXPECT_EQ(record(6, 50), (AuditScorePoint{day(5), 40}));
    EXPECT_EQ(record(6, 55), (AuditScorePoint{day(5), 40}));
    EXPECT_EQ(totals(), (std::vector<int>{40, 55}));
}

TEST_F(AuditScores, ListGivesTheNewestInAscendingOrder) {
    for (int d = 1; d <= 6; ++d) record(d, static_cast<std::uint8_t>(d * 10));
    const auto points = VQ_ASSERT_OK(list_audit_scores(conn(), 1, 3));
    EXPECT_EQ(points, (std::vector<AuditScorePoint>{{day(4), 40}, {day(5), 50}, {day(6), 60}}));
    EXPECT_TRUE(VQ_ASSERT_OK(list_audit_scores(conn(), 1, 0)).empty());
}

}  // namespace
}  // namespace vorlaquin::storage
