#include "vorlaquin/rules/text_fold.hpp"

#include <cstdint>
#include <iostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "fresh_process.hpp"

namespace vorlaquin::rules {
namespace {

struct FoldCase {
    const char* input;
    const char* folded;
};

class FoldTextTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldTextTest, FoldsToExpectedText) {
    EXPECT_EQ(fold_text(GetParam().input), GetParam().folded) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoldTextTest,
    ::testing::Values(
        FoldCase{"", ""}, FoldCase{"  Hello,   WORLD!  ", "hello world"},
        FoldCase{"foo_bar", "foo bar"}, FoldCase{"don't", "dont"}, FoldCase{"don\u2018t", "don t"},
        FoldCase{"don\u2019t", "dont"}, FoldCase{"don\u02BCt", "dont"}, FoldCase{"Café", "cafe"},
        FoldCase{"CAFE", "cafe"},
        FoldCase{"cafe\u0301", "cafe"},      // separate accent after a Latin letter
        FoldCase{"\u0301abc", "\u0301abc"},  // accent at the start is written out
        FoldCase{"a \u0301b", "a \u0301b"},  // accent after a space is written out
        FoldCase{"a,\u0301b", "a \u0301b"},  // accent after punctuation is written out
        FoldCase{"Straße", "strasse"}, FoldCase{"Ærø", "aero"}, FoldCase{"Łódź", "lodz"},
        FoldCase{"İstanbul", "istanbul"}, FoldCase{"\uFB01t", "fit"}, FoldCase{"x\u00B2", "x2"},
        FoldCase{"\u2461", "2"}, FoldCase{"ＡＰＰ", "app"},
        FoldCase{"Ｐｈｏｔｏ　Ｅｄｉｔ", "photo edit"}, FoldCase{"L\u2019appli", "lappli"},
        FoldCase{"l'appli", "lappli"}, FoldCase{"photo-editor", "photo editor"},
        FoldCase{"photo/editor", "photo editor"}, FoldCase{"Ещё", "ещё"}, FoldCase{"й", "й"},
        FoldCase{"が", "が"}, FoldCase{"한국어 앱", "한국어 앱"}, FoldCase{"ΚΑΦΈ", "καφε"},
        FoldCase{"Ελληνικά", "ελληνικα"}, FoldCase{"Tiếng Việt", "tieng viet"},
        FoldCase{"ｶﾞ", "カ\u3099"},  // composition stays within one source character
        FoldCase{"写真 加工", "写真 加工"}, FoldCase{"แอปถ่ายรูป", "แอปถ่ายรูป"},
        FoldCase{"\u2121", "tel"}, FoldCase{"🎉 Party 🎉", "party"}, FoldCase{"a\tb\nc", "a b c"},
        FoldCase{"Þór", "thor"}, FoldCase{"Đà", "da"}));

TEST(FoldTextTest, FoldingIsStable) {
    for (const char* text : {"Ещё", "ｶﾞ", "\u0301abc", "\u2121 Straße", "한국어", "İstanbul"}) {
        const std::string once = fold_text(text);
        EXPECT_EQ(fold_text(once), once) << text;
    }
}

// An apostrophe reached by decomposition is removed like a written one, so both spellings of
// U+0149 (and of the full-width apostrophe) fold alike.
TEST(FoldTextTest, DecomposedApostrophesAreRemoved) {
    EXPECT_EQ(fold_text("\u0149"), "n");
    EXPECT_EQ(fold_text("\u0149"), fold_text("\u02BCn"));
    EXPECT_EQ(fold_text("don\uFF07t"), fold_text("don't"));
}

// Folding a folded text changes nothing, for every code point.
TEST(FoldTextTest, FoldingTwiceEqualsFoldingOnceForEveryCodePoint) {
    std::string source;
    std::size_t failures = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are not characters
        source.clear();
        append_utf8(source, c);
        const std::string once = fold_text(source);
        const std::string twice = fold_text(once);
        if (twice != once && ++failures <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " folds to \""
                          << once << "\" and then to \"" << twice << "\"";
        }
    }
    EXPECT_EQ(failures, 0u);
}

TEST(FoldTextWithOffsetsTest, PiecesCarrySourceRangesAndRebuildTheFold) {
    const std::string text = "L\u2019Ça, va";
    const auto pieces = fold_text_with_offsets(text);
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[0].text, "l");
    EXPECT_EQ(pieces[1].text, "");  // apostrophe
    EXPECT_EQ(pieces[1].start, 1u);
    EXPECT_EQ(pieces[1].end, 4u);
    EXPECT_EQ(pieces[2].text, "c");
    EXPECT_EQ(pieces[2].start, 4u);
    EXPECT_EQ(pieces[2].end, 6u);
    EXPECT_EQ(pieces[4].text, " ");
    std::string joined;
    for (const auto& piece : pieces) joined += piece.text;
    EXPECT_EQ(joined, "lca  va");

    const auto chars = folded_chars(pieces);
    ASSERT_EQ(chars.size(), 7u);
    EXPECT_EQ(chars[1].ch, U'c');
    EXPECT_EQ(chars[1].start, 4u);
}

TEST(FoldTextWithOffsetsTest, LigatureExpandsWithinOneSourceRange) {
    const auto chars = folded_chars(fold_text_with_offsets("\uFB01t"));
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].ch, U'f');
    EXPECT_EQ(chars[1].ch, U'i');
    EXPECT_EQ(chars[0].start, chars[1].start);
    EXPECT_EQ(chars[2].start, 3u);
}

struct SingularCase {
    const char* word;
    const char* singular;
};

class SingularizeTest : public ::testing::TestWithParam<SingularCase> {};

TEST_P(SingularizeTest, GivesSingular) {
    EXPECT_EQ(singularize(GetParam().word), GetParam().singular) << GetParam().word;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingularizeTest,
    ::testing::Values(SingularCase{"bus", "bus"}, SingularCase{"news", "news"},
                      SingularCase{"series", "series"}, SingularCase{"species", "species"},
                      SingularCase{"physics", "physics"}, SingularCase{"lens", "lens"},
                      SingularCase{"glasses", "glass"}, SingularCase{"quizzes", "quizz"},
                      SingularCase{"buses", "buse"}, SingularCase{"flies", "fly"},
                      SingularCase{"cities", "city"}, SingularCase{"ties", "tie"},
                      SingularCase{"matches", "match"}, SingularCase{"wishes", "wish"},
                      SingularCase{"boxes", "box"}, SingularCase{"status", "status"},
                      SingularCase{"class", "class"}, SingularCase{"analysis", "analysis"},
                      SingularCase{"games", "game"}, SingularCase{"apps", "app"},
                      SingularCase{"Apps", "Apps"}, SingularCase{"café", "café"},
                      SingularCase{"cafés", "cafés"}, SingularCase{"app2s", "app2s"},
                      SingularCase{"", ""}));

TEST(SingularizeTest, ExceptionWordsStayAsTheyAre) {
    for (const char* word : {"news", "plus", "this", "lens", "chess", "atlas", "maths", "series",
                             "always", "canvas", "species", "perhaps", "physics"}) {
        EXPECT_EQ(singularize(word), word);
        EXPECT_EQ(phrase_tokens(word), std::vector<std::string>{word});
    }
}

TEST(TokensTest, PhraseTokensAreFoldedSingularWords) {
    EXPECT_EQ(phrase_tokens("Best Photo-Editors & Games!"),
              (std::vector<std::string>{"best", "photo", "editor", "game"}));
    EXPECT_EQ(folded_words("Best Photo-Editors"),
              (std::vector<std::string>{"best", "photo", "editors"}));
    EXPECT_TRUE(phrase_tokens(" ,;! ").empty());
}

TEST(TokensTest, IndexTextsSeparatesTextsAndSkipsAbsentOnes) {
    const std::optional<std::string_view> texts[] = {"Photo", std::nullopt, "Editor"};
    const TextIndex index = index_texts(texts);
    EXPECT_EQ(index.tokens, (std::vector<std::string>{"photo", "editor"}));
    EXPECT_EQ(index.joined, "photoeditor");
    EXPECT_TRUE(index_text("").tokens.empty());
    EXPECT_TRUE(index_text("").joined.empty());
}

TEST(AsianScriptTest, DetectsScriptsWithoutSpaces) {
    EXPECT_TRUE(has_asian_script("日本"));
    EXPECT_TRUE(has_asian_script("한국어"));
    EXPECT_TRUE(has_asian_script("abc ภาษาไทย"));
    EXPECT_TRUE(has_asian_script("ｶ"));
    EXPECT_TRUE(has_asian_script("\U00020000"));
    EXPECT_FALSE(has_asian_script("Привет"));
    EXPECT_FALSE(has_asian_script(""));
    EXPECT_FALSE(has_asian_script("Ａ"));  // full-width Latin is not a script without spaces
}

// The generic-word set is process-wide; this suite runs its checks in one test so the states
// follow one another in a known order.
TEST(GenericWordsTest, NothingIsGenericUntilASetIsInstalledThenInstallsOnlyOnChange) {
    // Callers must install the set (by loading the scoring tables) before relying on it.
    testing::expect_in_fresh_process([] {
        const bool none =
            generic_set() == nullptr && !is_generic_word("app") &&
            non_generic_tokens("best app").non_generic == std::vector<std::string>{"best", "app"};
        if (!none) std::cerr << "a word counted as generic before any set was installed\n";
        return none;
    });

    const std::vector<std::string> words{"Apps", "best", "!!!", "Free Games"};
    set_generic_words(words);
    const auto first = generic_set();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->source(), words);
    EXPECT_EQ(first->size(), 3u);  // the punctuation-only entry is skipped
    EXPECT_TRUE(is_generic_word("app"));
    EXPECT_TRUE(is_generic_word("APPS"));
    EXPECT_TRUE(is_generic_word("Best"));
    EXPECT_TRUE(is_generic_word("free games"));  // a whole entry of several words
    EXPECT_FALSE(is_generic_word("free"));
    EXPECT_FALSE(is_generic_word(""));
    EXPECT_EQ(non_generic_tokens("Best Photo Apps").non_generic,
              (std::vector<std::string>{"photo"}));

    set_generic_words(words);
    EXPECT_EQ(generic_set(), first) << "an unchanged list must not rebuild the set";

    const std::vector<std::string> reordered{"best", "Apps", "!!!", "Free Games"};
    set_generic_words(reordered);
    const auto second = generic_set();
    EXPECT_NE(second, first);
    // A reader holding the previous set keeps a usable set.
    EXPECT_TRUE(first->contains_token("app"));
    EXPECT_TRUE(second->contains_token("app"));
}

TEST(GenericWordsTest, ConcurrentReadersAndInstallersAgree) {
    const std::vector<std::string> a{"app", "best"};
    const std::vector<std::string> b{"app", "free"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                set_generic_words((i + t) % 2 == 0 ? a : b);
                EXPECT_TRUE(is_generic_word("apps"));
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace vorlaquin::rules
