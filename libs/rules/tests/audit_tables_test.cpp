#include "vorlaquin/rules/audit_tables.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audit_fixture.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"

namespace vorlaquin::rules {
namespace {

using testing::audit_tables;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::read_test_file;
using testing::tables_text;

TEST(AuditTablesTest, LoadsInsideTheScoringTables) {
    const AuditTables t = audit_tables();
    EXPECT_EQ(t.play.weights.short_, 0.3);
    EXPECT_EQ(t.lists.gap_min_demand, 20);
    ASSERT_EQ(t.visibility.size(), 4u);
    EXPECT_EQ(t.visibility[3].rank, 50u);
    EXPECT_THAT(t.issues.ignored_words, ElementsAreArray({"free", "iphone"}));

    auto without = parse_scoring_tables(read_test_file("scoring_tables_minimal.json"));
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->audit_v2.has_value());
}

struct RefusedCase {
    const char* from;
    const char* to;
    const char* error;
};

TEST(AuditTablesTest, MissingOrMistypedKeyRefusesTheWholeRecord) {
    const RefusedCase cases[] = {
        {"\"drop_alert_points\": 10", "\"other\": 1", "missing audit_v2.drop_alert_points"},
        {"\"short_top\": 3", "\"short_top\": -3", "audit_v2.play.short_top"},
        {"\"easy\": 70", "\"easy\": 300", "audit_v2.competition.easy"},
        {"\"ignored_words\": [\"free\", \"iphone\"]", "\"ignored_words\": [1]",
         "audit_v2.issues.ignored_words"},
        {"{ \"rank\": 1, \"value\": 1.0 }, { \"rank\": 3", "{ \"rank\": 1 }, { \"rank\": 3",
         "missing audit_v2.visibility.value"},
    };
    for (const auto& c : cases) {
        std::string audit = read_test_file("audit_v2.json");
        const auto at = audit.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        audit.replace(at, std::string_view(c.from).size(), c.to);
        auto parsed = parse_scoring_tables(tables_text(audit));
        ASSERT_FALSE(parsed.has_value()) << c.from;
        EXPECT_THAT(parsed.error(), HasSubstr(c.error));
    }
}

struct ProblemCase {
    const char* name;
    friend void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(AuditTables&)> change;
    std::vector<std::string> problems;
};

class AuditValidationTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(AuditValidationTest, ReportsEveryProblemInOrder) {
    auto tables = parse_scoring_tables(tables_text(read_test_file("audit_v2.json")));
    ASSERT_TRUE(tables.has_value());
    GetParam().change(*tables->audit_v2);
    EXPECT_THAT(validate_scoring_tables(*tables), ElementsAreArray(GetParam().problems));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, AuditValidationTest,
    ::testing::Values(
        ProblemCase{"Valid", [](AuditTables&) {}, {}},
        ProblemCase{"AllWeightsZero",
                    [](AuditTables& t) {
                        t.weights = {0, 0, 0};
                    },
                    {"audit_v2.weights are all zero"}},
        ProblemCase{
            "WeightOutOfRange",
            [](AuditTables& t) {
                t.weights.listing = 1.5;
                t.weights.competition = kNaN;
            },
            {"audit_v2.weights must be within 0..=1", "audit_v2.weights must be within 0..=1"}},
        ProblemCase{"RepeatedCurveRankOnce",
                    [](AuditTables& t) {
                        t.visibility = {{1, 1}, {3, 0.5}, {3, 0.2}};
                    },
                    {"audit_v2.visibility must be non-empty and ascending"}},
        ProblemCase{"EmptyReachCurve",
                    [](AuditTables& t) { t.competition.reach.clear(); },
                    {"audit_v2.competition.reach must be non-empty and ascending"}},
        ProblemCase{
            "SharesAndCredits",
            [](AuditTables& t) {
                t.name.later = -0.1;
                t.play.full_words = 2;
                t.competition.beatable = kInf;
                t.competition.reach_unranked = 1.01;
            },
            {"audit_v2.name must be within 0..=1", "audit_v2.play credit must be within 0..=1",
             "audit_v2.competition.beatable must be within 0..=1",
             "audit_v2.competition.reach_unranked must be within 0..=1"}},
        ProblemCase{"InstallsPerRatingZero",
                    [](AuditTables& t) { t.competition.installs_per_rating = 0; },
                    {"audit_v2.competition sizes must be positive"}},
        ProblemCase{"InfiniteDecadesAndNoGate",
                    [](AuditTables& t) {
                        t.competition.strength_decades = kInf;
                        t.competition.gate_rival = 0;
                    },
                    {"audit_v2.competition sizes must be positive"}},
        ProblemCase{"ZeroCounts",
                    [](AuditTables& t) { t.play.full_repeat_min = 0; },
                    {"audit_v2 counts (rivals_top, lists.top_rank, play.full_repeat_min) must be "
                     "at least 1"}},
        ProblemCase{"EqualLabelsAndThresholdsPass",
                    [](AuditTables& t) {
                        t.competition.passable = t.competition.easy;
                        t.verdict.align_listing = t.verdict.pivot_listing;
                    },
                    {}},
        ProblemCase{"LabelsAndThresholdsOutOfOrder",
                    [](AuditTables& t) {
                        t.competition.passable = 71;
                        t.verdict.align_rankings = 9;
                        t.meta.align_share = -1;
                    },
                    {"audit_v2.competition labels are out of order",
                     "audit_v2.verdict thresholds are out of order",
                     "audit_v2.meta.align_share must be within 0..=1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttentionShareTest, InterpolatesBetweenPointsAndEndsAtZero) {
    const CurvePoint curve[] = {{2, 0.8}, {4, 0.4}, {10, 0.1}};
    const struct {
        std::optional<std::uint32_t> rank;
        double share;
    } cases[] = {{1, 0.8},  {2, 0.8},  {3, 0.6},  {4, 0.4},
                 {7, 0.25}, {10, 0.1}, {11, 0.0}, {std::nullopt, 0.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(attention_share(c.rank, curve), c.share) << c.rank.value_or(0);
    }
    EXPECT_EQ(attention_share(1, {}), 0.0);
}

}  // namespace
}  // namespace vorlaquin::rules
