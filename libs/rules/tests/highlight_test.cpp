#include "vorlaquin/rules/highlight.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

using HighlightSpans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

HighlightSpans highlight_spans(std::optional<std::string_view> text, std::string_view phrase) {
    HighlightSpans out;
    for (const auto& r : highlight_matches(MatchField::subtitle, text, phrase)) {
        EXPECT_EQ(r.field, MatchField::subtitle);
        out.emplace_back(r.start, r.end);
    }
    return out;
}

TEST(HighlightMatches, MarksMatchingWordsInUtf16Units) {
    struct Case {
        const char* phrase;
        const char* text;
        HighlightSpans spans;
    };
    const Case cases[] = {
        {"photo editors", "Photo Editor Pro", {{0, 5}, {6, 12}}},
        // Punctuation folds to a space, as in phrase matching: "Editor" is still a word.
        {"photo editor", "Photo Editor: Pro", {{0, 5}, {6, 12}}},
        {"cafe", "Café Finder", {{0, 4}}},
        {"dont", "Don't Wait", {{0, 5}}},
        {"run", "Run Run", {{0, 3}, {4, 7}}},
        {"ゲーム", "パズルゲーム", {{3, 6}}},
        // A character outside the Basic Multilingual Plane counts two units.
        {"cat", "\U0001F431 Cat", {{3, 6}}},
        {"editor", "Photoeditor", {}},
        {"", "Photo", {}},
        {"photo", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(highlight_spans(std::string_view(c.text), c.phrase), c.spans)
            << c.phrase << " / " << c.text;
    }
    EXPECT_TRUE(highlight_spans(std::nullopt, "photo").empty());
}

TEST(HighlightMatches, MergesTouchingAndOverlappingSubstrings) {
    // "ゲーム" and "ムー" overlap at "ム"; two touching occurrences of one token merge as well.
    EXPECT_EQ(highlight_spans(std::string_view("ゲームー"), "ゲーム ムー"), (HighlightSpans{{0, 4}}));
    EXPECT_EQ(highlight_spans(std::string_view("ゲームゲーム"), "ゲーム"), (HighlightSpans{{0, 6}}));
}

TEST(FoldCharsWithSpans, PairsEachFoldedCharacterWithItsSource) {
    const auto chars = fold_chars_with_spans("Aé'ß");
    // "a", "e" (accent dropped), nothing for the apostrophe, then whatever ß folds to.
    ASSERT_GE(chars.size(), 3U);
    EXPECT_EQ(chars[0].ch, U'a');
    EXPECT_EQ(chars[0].start, 0U);
    EXPECT_EQ(chars[1].ch, U'e');
    EXPECT_EQ(chars[1].start, 1U);
    EXPECT_EQ(chars[1].end, 3U);
    for (std::size_t i = 2; i < chars.size(); ++i) EXPECT_EQ(chars[i].start, 4U);
}

}  // namespace
}  // namespace vorlaquin::rules
