#include "vorlaquin/rules/scoring_fingerprint.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

ScoringTables with_words(std::vector<std::string> words) {
    ScoringTables tables;
    tables.generic_words = std::move(words);
    return tables;
}

AutocompleteCurve curve() {
    AutocompleteCurve c;
    c.weight = 0.3;
    c.decay = 0.0;
    c.position_weight = 0.5;
    c.unsuggested = 10;
    c.extended = 40;
    return c;
}

TEST(ScoringFingerprint, KnownValues) {
    EXPECT_EQ(scoring_fingerprint(ScoringTables{}), 0xb2705b5e7d434676ULL);
    EXPECT_EQ(scoring_fingerprint(with_words({"app"})), 0xd2e0cc108964cab9ULL);
}

TEST(ScoringFingerprint, IgnoresWordOrderRepeatsFormsAndOtherTables) {
    const std::uint64_t base = scoring_fingerprint(with_words({"app", "free", "best"}));
    EXPECT_EQ(scoring_fingerprint(with_words({"best", "app", "free"})), base);
    EXPECT_EQ(scoring_fingerprint(with_words({"free", "Apps", "best", "app", ""})), base);
    ScoringTables other = with_words({"app", "free", "best"});
    other.review_words = {"crash"};
    other.verdict.climb_max_rank = 30;
    EXPECT_EQ(scoring_fingerprint(other), base);
    EXPECT_NE(scoring_fingerprint(with_words({"app", "free"})), base);
}

TEST(ScoringFingerprint, FollowsEveryCurveValueButNotTheSignOfZero) {
    ScoringTables tables;
    const std::uint64_t none = scoring_fingerprint(tables);
    tables.autocomplete = AutocompleteTables{};
    EXPECT_EQ(scoring_fingerprint(tables), none);

    tables.autocomplete->apple = curve();
    const std::uint64_t apple = scoring_fingerprint(tables);
    EXPECT_NE(apple, none);
    tables.autocomplete->apple->decay = -0.0;
    EXPECT_EQ(scoring_fingerprint(tables), apple);

    auto changed = [&](auto edit) {
        ScoringTables copy = tables;
        edit(*copy.autocomplete->apple);
        return scoring_fingerprint(copy);
    };
    EXPECT_NE(changed([](AutocompleteCurve& c) { c.weight = 0.31; }), apple);
    EXPECT_NE(changed([](AutocompleteCurve& c) { c.position_weight = 0.6; }), apple);
    EXPECT_NE(changed([](AutocompleteCurve& c) { c.extended = 41; }), apple);
    EXPECT_NE(changed([](AutocompleteCurve& c) { c.unsuggested = 11; }), apple);
    EXPECT_NE(changed([](AutocompleteCurve& c) { c.decay = 0.1; }), apple);

    // The same curve under the other store is another fingerprint.
    ScoringTables google;
    google.autocomplete = AutocompleteTables{};
    google.autocomplete->google = tables.autocomplete->apple;
    EXPECT_NE(scoring_fingerprint(google), apple);
}

TEST(ScoringFingerprint, ParsesSixteenHexDigits) {
    EXPECT_EQ(parse_scoring_fingerprint("00000000000000ff"), 255U);
    EXPECT_EQ(parse_scoring_fingerprint("00000000000000FF"), 255U);
    EXPECT_EQ(parse_scoring_fingerprint("b2705b5e7d434676"), 0xb2705b5e7d434676ULL);
    EXPECT_EQ(parse_scoring_fingerprint("+0000000000000ff"), 255U);
    for (const char* bad : {"0000000000000ff", "00000000000000fff", "0x000000000000ff",
                            "00000000000000fg", "", "-000000000000001", "0000000 0000000f"}) {
        EXPECT_EQ(parse_scoring_fingerprint(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace vorlaquin::rules
