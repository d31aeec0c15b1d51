#include "vorlaquin/base/text.hpp"

#include <gtest/gtest.h>

using namespace vorlaquin;

TEST(Text, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim_unicode("\u3000 photo editor\u00a0\n"), "photo editor");
    EXPECT_EQ(trim_unicode(" \u2003 "), "");
    EXPECT_EQ(trim_unicode("é"), "é");
    EXPECT_EQ(trim_unicode("a\u200bb"), "a\u200bb");  // zero width space is not white space
}

TEST(Text, CountsAndCutsByCharacter) {
    EXPECT_EQ(char_count("Ünïcode"), 7u);
    EXPECT_EQ(truncate_chars("Ünïcode", 3), "Ünï");
    EXPECT_EQ(truncate_chars("ab", 5), "ab");
    EXPECT_EQ(char_count("日本語"), 3u);
}

TEST(Text, Utf8Validity) {
    EXPECT_TRUE(is_valid_utf8("caf\xc3\xa9 \xef\xbf\xbd"));
    EXPECT_FALSE(is_valid_utf8("caf\xc3"));
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));  // a surrogate
    EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));      // overlong
}

TEST(Text, AsciiCase) {
    EXPECT_EQ(ascii_lower("ÄpP"), "Äpp");
    EXPECT_TRUE(iequals_ascii("WAL", "wal"));
    EXPECT_FALSE(iequals_ascii("wal", "wall"));
}

TEST(Text, UnicodeLowerMapsEveryScriptButKeepsMarksAndSpacing) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"Photo  EDITOR", "photo  editor"}, Case{"ÄPFEL Café", "äpfel café"},
                          Case{"ΣΟΦΊΑ", "σοφία"}, Case{"İstanbul", "i̇stanbul"},
                          Case{"Ｆｕｌｌ", "ｆｕｌｌ"}}) {
        EXPECT_EQ(unicode_lower(c.in), c.out) << c.in;
    }
}
