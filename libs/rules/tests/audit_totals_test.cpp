#include "vorlaquin/rules/audit_totals.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

using V = AuditVerdictId;

TEST(OverallAuditTotalTest, PotentialWeightedMean) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<AuditCountryTotal> countries;
        std::optional<std::uint8_t> total;
    } cases[] = {
        {"one country", {{5.0, 70, {}}}, 70},
        {"halves round up", {{1.0, 70, {}}, {3.0, 80, {}}}, 78},
        {"country without total left out", {{1.0, 70, {}}, {9.0, std::nullopt, {}}}, 70},
        // 0.1 and an infinite potential both weigh the floor 0.5.
        {"floor weight", {{0.1, 40, {}}, {inf, 60, {}}, {1.0, 100, {}}}, 75},
        {"no totals", {{3.0, std::nullopt, V::fine}}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overall_audit_total(c.countries, 0.5), c.total) << c.name;
    }
    EXPECT_EQ(overall_audit_total(std::vector<AuditCountryTotal>{{0.0, 50, {}}}, 0.0),
              std::nullopt);
}

TEST(OverallAuditVerdictTest, SharesOfPotential) {
    const struct {
        const char* name;
        std::vector<AuditCountryTotal> countries;
        double align_share;
        std::optional<V> verdict;
    } cases[] = {
        {"pivot at exactly the share", {{2, {}, V::pivot}, {2, {}, V::fine}}, 0.5, V::pivot},
        {"localize share", {{1, {}, V::pivot}, {3, {}, V::localize}}, 0.5, V::localize},
        {"pivot and localize reach align",
         {{1, {}, V::pivot}, {1, {}, V::localize}, {2, {}, V::fine}},
         0.5,
         V::align},
        {"below align share",
         {{1, {}, V::pivot}, {1, {}, V::localize}, {2, {}, V::fine}},
         0.51,
         V::fine},
        {"countries without verdict left out", {{1, 50, {}}, {1, {}, V::fine}}, 0.5, V::fine},
        {"no verdict", {{1, 50, {}}}, 0.5, std::nullopt},
    };
    for (const auto& c : cases) {
        const MetaTables meta{.min_weight = 0.5, .pivot_share = 0.5, .align_share = c.align_share};
        EXPECT_EQ(overall_audit_verdict(c.countries, meta), c.verdict) << c.name;
    }
}

}  // namespace
}  // namespace vorlaquin::rules
