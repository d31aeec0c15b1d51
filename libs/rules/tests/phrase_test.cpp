#include <gtest/gtest.h>

#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::rules {
namespace {

TEST(NormalizePhrase, CollapsesUnicodeWhiteSpaceAndLowerCases) {
    const std::pair<const char*, const char*> cases[] = {
        {"Sleep\tSounds  White Noise\n", "sleep sounds white noise"},
        {"", ""},
        {" \t\r\n\u3000\u00a0", ""},
        {"Beach\u00a0Days\u3000Now", "beach days now"},
        {"zero\u200bwidth", "zero\u200bwidth"},  // U+200B is not white space
        {"a\u0085b\u2028c\u2029d\u202fe\u205ff\u1680g\u2000h\u200ai", "a b c d e f g h i"},
        {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},  // word-final capital sigma
        {"\u0130stanbul", "i\u0307stanbul"},                       // expands to two characters
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(normalize_phrase(in), out) << in;
        EXPECT_EQ(normalize_phrase(out), out) << "idempotent: " << out;
    }
}

}  // namespace
}  // namespace vorlaquin::rules
