#include "vorlaquin/rules/overview_ranks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono;

constexpr Day d(int day) {
    return Day{2025y / March / day};
}
constexpr std::optional<std::uint32_t> kUnranked = std::nullopt;

PairHistory pair(std::vector<std::pair<Day, std::optional<std::uint32_t>>> history,
                 std::uint8_t demand) {
    return {std::move(history), demand};
}

const std::vector<CurvePoint> kTopOnly{{1, 1.0}};

TEST(RankVisibilityTest, CountsOnTheDay) {
    const std::vector<PairHistory> pairs{
        pair({{d(1), 20}, {d(3), 2}, {d(9), 50}}, 10),                             // 2 on the 5th
        pair({{d(4), 8}}, 0), pair({{d(2), kUnranked}}, 0), pair({{d(6), 1}}, 0),  // no data yet
    };
    const OverviewTotals t = rank_visibility_on_day(pairs, d(5), std::nullopt);
    EXPECT_EQ(t, (OverviewTotals{5.0, std::nullopt, 3, 2, 2, 1}));

    EXPECT_EQ(rank_visibility_on_day(pairs, d(1), kTopOnly),
              (OverviewTotals{20.0, 0.0, 1, 1, 0, 0}));
    EXPECT_EQ(rank_visibility_on_day({}, d(1), kTopOnly), OverviewTotals{});
}

TEST(RankVisibilityTest, ShownVisibility) {
    const std::vector<PairHistory> tiny{pair({{d(1), 1}}, 0), pair({{d(1), kUnranked}}, 99)};
    // 100 x 1 / 101 = 0.990...
    EXPECT_EQ(rank_visibility_on_day(tiny, d(1), kTopOnly).visibility, 1.0);

    // One ranked pair of demand 0: visibility = 100 x its share.
    const struct {
        double share;
        double shown;
    } cases[] = {{0.0004, 0.1}, {0.0094, 0.9}, {0.0095, 1.0}, {0.3746, 37.0}, {0.5, 50.0}};
    for (const auto& c : cases) {
        const std::vector<PairHistory> pairs{pair({{d(1), 1}}, 0)};
        const std::vector<CurvePoint> curve{{1, c.share}};
        EXPECT_EQ(rank_visibility_on_day(pairs, d(1), curve).visibility, c.shown) << c.share;
    }

    const std::vector<PairHistory> unranked{pair({{d(1), kUnranked}}, 50)};
    const OverviewTotals none = rank_visibility_on_day(unranked, d(1), kTopOnly);
    EXPECT_EQ(none.visibility, 0.0);
    EXPECT_FALSE(none.avg_rank.has_value());
    EXPECT_EQ(none.checked, 1u);
}

TEST(RankMovesTest, RisersAndFallers) {
    const std::vector<PairHistory> pairs{
        pair({{d(1), 260}, {d(5), kUnranked}}, 10),  // both count as 251: no move
        pair({{d(1), kUnranked}, {d(5), 40}}, 0),    // climbed 211
        pair({{d(1), 5}, {d(5), 9}}, 4),             // fell 4
        pair({{d(1), 30}, {d(5), 10}}, 0),           // climbed 20
        pair({{d(2), 3}}, 9),                        // no data on the earlier day
        pair({{d(1), 20}, {d(5), 40}}, 0),           // fell 20
    };
    const RankMoves moves = rank_moves(pairs, d(1), d(5), std::nullopt);
    EXPECT_THAT(moves.risers,
                ElementsAre(RankMove{kUnranked, 40, 1, 211, 211.0}, RankMove{30, 10, 3, 20, 20.0}));
    // Without a curve the score is (demand + 1) x change: -20 before -20 by change, pair order.
    EXPECT_THAT(moves.fallers,
                ElementsAre(RankMove{20, 40, 5, -20, -20.0}, RankMove{5, 9, 2, -4, -20.0}));

    // With a curve the score is the weighted change of attention share of the uncapped ranks.
    const std::vector<CurvePoint> curve{{1, 1.0}, {11, 0.0}};
    const RankMoves curved = rank_moves(pairs, d(1), d(5), curve);
    ASSERT_EQ(curved.risers.size(), 2u);
    EXPECT_EQ(curved.risers[0].pair, 3u);  // 0 -> 0.1 outranks 0 -> 0
    EXPECT_DOUBLE_EQ(curved.risers[0].score, 0.1);
    EXPECT_EQ(curved.fallers.front().pair, 2u);
    EXPECT_DOUBLE_EQ(curved.fallers.front().score, 5 * (0.2 - 0.6));
}

TEST(RankMovesTest, KeepsTenEach) {
    std::vector<PairHistory> pairs;
    for (std::uint32_t i = 0; i < 12; ++i) pairs.push_back(pair({{d(1), 50}, {d(2), 20 + i}}, 0));
    const RankMoves moves = rank_moves(pairs, d(1), d(2), std::nullopt);
    ASSERT_EQ(moves.risers.size(), 10u);
    EXPECT_EQ(moves.risers.front().change, 30);
    EXPECT_TRUE(moves.fallers.empty());
}

TEST(NearTopTest, RanksElevenToThirtyWithDemand) {
    const std::vector<PairHistory> pairs{
        pair({{d(1), 11}}, 40),  // 40
        pair({{d(1), 30}}, 80),  // 4
        pair({{d(1), 10}}, 90), pair({{d(1), 31}}, 90),
        pair({{d(1), 15}}, 0),  pair({{d(1), 21}}, 80),  // 40, worse rank than pair 0
    };
    const auto near = near_top_phrases(pairs, d(1));
    EXPECT_THAT(near, ElementsAre(NearTop{0, 40.0, 11}, NearTop{5, 40.0, 21}, NearTop{1, 4.0, 30}));

    std::vector<PairHistory> many;
    for (int i = 0; i < 16; ++i) many.push_back(pair({{d(1), 20}}, 50));
    EXPECT_EQ(near_top_phrases(many, d(1)).size(), 15u);
}

}  // namespace
}  // namespace vorlaquin::rules
