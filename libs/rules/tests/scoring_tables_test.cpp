#include "vorlaquin/rules/scoring_tables.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fresh_process.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::rules {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string read_test_file(const std::string& name) {
    return testkit::read_source_file("libs/rules/tests/data/" + name);
}

ScoringTables valid_tables() {
    auto parsed = parse_scoring_tables(read_test_file("scoring_tables_minimal.json"));
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    return *parsed;
}

TEST(ScoringTablesTest, GenericWordsCountOnlyAfterTheBundleIsLoaded) {
    testing::expect_in_fresh_process([] {
        if (generic_set() != nullptr || is_generic_word("apps")) {
            std::cerr << "a word counted as generic before the tables were loaded\n";
            return false;
        }
        auto loaded = load_bundled_scoring_tables();
        if (!loaded) {
            std::cerr << ::testing::PrintToString(loaded.error()) << "\n";
            return false;
        }
        const bool installed =
            is_generic_word("apps") && generic_set()->source() == (*loaded)->generic_words;
        if (!installed) std::cerr << "loading did not install the generic words\n";
        return installed;
    });
    auto loaded = load_bundled_scoring_tables();
    ASSERT_TRUE(loaded.has_value()) << ::testing::PrintToString(loaded.error());
    EXPECT_THAT(validate_scoring_tables(**loaded), IsEmpty());
    EXPECT_TRUE((*loaded)->winnability.has_value());
    EXPECT_TRUE((*loaded)->audit_v2.has_value());
}

TEST(ScoringTablesTest, AbsentOptionalRecordsTakeTheirDefaults) {
    const ScoringTables t = valid_tables();
    EXPECT_FALSE(t.winnability.has_value());
    EXPECT_FALSE(t.autocomplete.has_value());
    EXPECT_FALSE(t.verdict.beatable_difficulty_v2.has_value());
    EXPECT_THAT(t.review_words, IsEmpty());
    EXPECT_EQ(t.popularity_floor.min_reported, 5u);
    EXPECT_EQ(t.popularity_floor.apple_default, 45);
    EXPECT_EQ(t.popularity_floor.margin, 1);
    EXPECT_THAT(validate_scoring_tables(t), IsEmpty());

    std::string text = read_test_file("scoring_tables_minimal.json");
    text.insert(text.rfind('}'), R"(, "popularity_floor": { "margin": 7 })");
    auto with_margin = parse_scoring_tables(text);
    ASSERT_TRUE(with_margin.has_value()) << with_margin.error();
    EXPECT_EQ(with_margin->popularity_floor.margin, 7);
    EXPECT_EQ(with_margin->popularity_floor.apple_default, 45);
    EXPECT_EQ(with_margin->popularity_floor.min_reported, 5u);
}

struct RefusedCase {
    const char* from;
    const char* to;
    const char* error;
};

class RefusedRecordTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRecordTest, RefusesWholeRecordNamingTheKey) {
    std::string text = read_test_file("scoring_tables_minimal.json");
    const auto at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(GetParam().from).size(), GetParam().to);
    auto parsed = parse_scoring_tables(text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_THAT(parsed.error(), ::testing::HasSubstr(GetParam().error));
    EXPECT_FALSE(load_scoring_tables(text).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRecordTest,
    ::testing::Values(
        RefusedCase{"\"beatable_difficulty\": 50", "\"beatable_difficulty\": null",
                    "missing beatable_difficulty"},
        RefusedCase{"\"beatable_difficulty\": 50", "\"x\": 50", "missing beatable_difficulty"},
        RefusedCase{"\"beatable_difficulty\": 50", "\"beatable_difficulty\": 256",
                    "beatable_difficulty"},
        RefusedCase{"\"winning_max_rank\": 10", "\"winning_max_rank\": -1", "winning_max_rank"},
        RefusedCase{"\"winning_max_rank\": 10", "\"winning_max_rank\": 4294967296",
                    "winning_max_rank"},
        RefusedCase{"\"winning_max_rank\": 10", "\"winning_max_rank\": 1.5", "winning_max_rank"},
        RefusedCase{"\"demand_exponent\": 1", "\"demand_exponent\": \"1\"", "demand_exponent"},
        RefusedCase{"\"generic_words\": [\"app\", \"best\"]", "\"generic_words\": [1]",
                    "generic_words"},
        RefusedCase{"\"generic_words\"", "\"generic\"", "missing generic_words"},
        RefusedCase{"{\n  \"verdict\"", "[\n  \"verdict\"", ""}));

TEST(ScoringTablesTest, NullBeatableDifficultyV2IsAccepted) {
    std::string text = read_test_file("scoring_tables_minimal.json");
    text.insert(text.find("\"beatable_difficulty\""), R"("beatable_difficulty_v2": null, )");
    auto parsed = parse_scoring_tables(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_FALSE(parsed->verdict.beatable_difficulty_v2.has_value());
}

TEST(ValidateScoringTablesTest, BadRecordGivesEveryProblemInOrder) {
    ScoringTables t = valid_tables();
    t.verdict.estimate_low_demand = 50;
    t.verdict.estimate_modest_demand = 40;
    t.verdict.popularity_low_demand = 50;
    t.verdict.popularity_modest_demand = 40;
    t.verdict.winning_max_rank = 20;
    t.verdict.climb_max_rank = 10;
    t.opportunity.popularity_weight = 1.5;
    t.opportunity.difficulty_drag = -0.1;
    t.opportunity.headroom_unranked = std::nan("");
    t.opportunity.demand_exponent = 0;
    t.opportunity.headroom_bands = {{5, 2.0}, {5, 0.5}, {3, -1.0}};
    t.generic_words.clear();
    t.winnability = WinnabilityTables{.midpoint = INFINITY,
                                      .width = 0,
                                      .ranked_top = 0,
                                      .ranked_within = 0,
                                      .ranked_floor = 2,
                                      .winnable = -1,
                                      .title_min_share = 1.1,
                                      .title_min_points = -1};
    t.autocomplete = AutocompleteTables{
        .max_age_days = 0,
        .max_requests_per_market = 0,
        .apple =
            AutocompleteCurve{
                .weight = 2, .decay = 0, .position_weight = -1, .unsuggested = 101, .extended = 0},
        .google = AutocompleteCurve{
            .weight = 0.5, .decay = 1, .position_weight = 0, .unsuggested = 0, .extended = 200}};
    t.popularity_floor = {.min_reported = 5, .apple_default = 0, .margin = 1};

    EXPECT_THAT(
        validate_scoring_tables(t),
        ElementsAre(
            "estimate thresholds are out of order", "popularity thresholds are out of order",
            "rank thresholds are out of order", "popularity_weight must be within 0..=1",
            "difficulty_drag must be within 0..=1", "headroom_unranked must be within 0..=1",
            "demand_exponent must be within (0, 4]", "headroom factor must be within 0..=1",
            "headroom factor must be within 0..=1", "headroom_bands must be ascending",
            "generic_words is empty", "winnability.width must be positive",
            "winnability.midpoint must be finite", "winnability.ranked_floor must be within 0..=1",
            "winnability.winnable must be within 0..=1",
            "winnability.title_min_share must be within 0..=1",
            "winnability.title_min_points must be zero or more",
            "winnability ranks are out of order", "autocomplete.max_age_days must be at least 1",
            "autocomplete.max_requests_per_market must be at least 1",
            "autocomplete.apple.position_weight must be \u2265 0",
            "autocomplete.apple.decay must be positive",
            "autocomplete.apple scores must be within 0..=100",
            "autocomplete.apple.weight must be within 0..=1",
            "autocomplete.google scores must be within 0..=100",
            "popularity_floor.apple_default must be within 1..=100",
            "popularity_floor.margin must not exceed apple_default"));
}

TEST(ValidateScoringTablesTest, BoundaryValues) {
    ScoringTables t = valid_tables();
    t.opportunity.demand_exponent = 4;
    t.winnability = WinnabilityTables{.midpoint = 0,
                                      .width = 1,
                                      .ranked_top = 1,
                                      .ranked_within = 1,
                                      .ranked_floor = 1,
                                      .winnable = 0,
                                      .title_min_share = 0,
                                      .title_min_points = -0.0};
    t.popularity_floor = {.min_reported = 0, .apple_default = 100, .margin = 100};
    EXPECT_THAT(validate_scoring_tables(t), IsEmpty());

    t.opportunity.demand_exponent = 4.0001;
    EXPECT_THAT(validate_scoring_tables(t), ElementsAre("demand_exponent must be within (0, 4]"));
    t.opportunity.demand_exponent = 1;

    t.winnability->ranked_top = 0;
    t.winnability->ranked_within = 0;
    EXPECT_THAT(validate_scoring_tables(t), ElementsAre("winnability ranks are out of order"));
    t.winnability->ranked_top = 1;
    t.winnability->ranked_within = 1;

    t.opportunity.headroom_bands.clear();
    EXPECT_THAT(validate_scoring_tables(t), ElementsAre("headroom_bands is empty"));
}

TEST(CheckCurveTest, OrderMessageOnceThenEveryValue) {
    std::vector<std::string> problems;
    const CurvePoint curve[] = {{1, 0.5}, {3, 1.5}, {3, 0.2}, {2, -1}};
    check_curve("visibility", curve, problems);
    EXPECT_THAT(problems, ElementsAre("audit_v2.visibility must be non-empty and ascending",
                                      "audit_v2.visibility must be within 0..=1",
                                      "audit_v2.visibility must be within 0..=1"));
    problems.clear();
    check_curve("competition.reach", {}, problems);
    EXPECT_THAT(problems,
                ElementsAre("audit_v2.competition.reach must be non-empty and ascending"));
    problems.clear();
    const CurvePoint good[] = {{1, 1}, {2, 0}};
    check_curve("visibility", good, problems);
    EXPECT_THAT(problems, IsEmpty());
}

}  // namespace
}  // namespace vorlaquin::rules
