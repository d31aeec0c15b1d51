#include "vorlaquin/rules/text_match.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

struct TokenCase {
    const char* candidate;
    const char* phrase_token;
    bool matches;
};

class TokenMatchesTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenMatchesTest, MatchesAsExpected) {
    const auto& c = GetParam();
    EXPECT_EQ(token_matches(c.candidate, c.phrase_token), c.matches)
        << c.candidate << " vs " << c.phrase_token;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenMatchesTest,
    ::testing::Values(TokenCase{"lapplication", "application",
                                true},                          // l'application after folding
                      TokenCase{"dapp", "app", false},          // rest after the prefix too short
                      TokenCase{"dbrowser", "browser", false},  // rest begins with a consonant
                      TokenCase{"quediteur", "editeur", true},  // qu' prefix
                      TokenCase{"lhotel", "hotel", true},       // h counts as an elision vowel
                      TokenCase{"leditor", "photo", false},     // elided rest decides alone
                      TokenCase{"spielen", "spiele", true}, TokenCase{"juego", "juegos", true},
                      TokenCase{"jeu", "jeux", true}, TokenCase{"photoeditor", "editor", true},
                      TokenCase{"photoeditor", "photo", true},
                      TokenCase{"editor", "photoeditor", false}, TokenCase{"2024", "2024", true},
                      TokenCase{"app2", "app", false}, TokenCase{"app", "app2", false},
                      TokenCase{"", "app", false}, TokenCase{"写真加工", "写真", false},
                      TokenCase{"写真", "写真", true},
                      TokenCase{"cafe", "cafes", false},  // stems need 5 characters left
                      TokenCase{"appstore", "app", false}, TokenCase{"myapp", "app", false},
                      TokenCase{"fotografie", "fotografi", true}, TokenCase{"ещё", "ещё", true}));

TEST(TokenMatchesTest, ElidedArticleFromSourceText) {
    for (const char* text : {"l'application", "L\u2019Application", "l\u02BCapplication"}) {
        const auto tokens = phrase_tokens(text);
        ASSERT_EQ(tokens.size(), 1u) << text;
        EXPECT_TRUE(token_matches(tokens[0], "application")) << text;
    }
    EXPECT_TRUE(phrase_in_field(index_text("Retouche : l\u2019application photo"),
                                non_generic_tokens("application photo")));
    // U+2018 is not an apostrophe: the article stays a word of its own.
    EXPECT_EQ(phrase_tokens("l\u2018application"), (std::vector<std::string>{"l", "application"}));
}

TEST(WordVariantsTest, StemsInOrder) {
    EXPECT_EQ(word_variants("spieles"), (std::vector<std::string>{"spieles", "spiel", "spiele"}));
    EXPECT_EQ(word_variants("spielen"), (std::vector<std::string>{"spielen", "spiel", "spiele"}));
    EXPECT_EQ(word_variants("jeux"), (std::vector<std::string>{"jeux", "jeu"}));
    EXPECT_EQ(word_variants("app"), (std::vector<std::string>{"app"}));
}

TEST(PhraseInFieldTest, RunsCompoundsAndScripts) {
    const auto phrase = non_generic_tokens("photo editor");
    EXPECT_TRUE(phrase_in_field(index_text("Best Photo Editors"), phrase));
    EXPECT_TRUE(phrase_in_field(index_text("PhotoEditor Pro"), phrase));
    EXPECT_FALSE(phrase_in_field(index_text("Editor Photo"), phrase));
    EXPECT_FALSE(phrase_in_field(index_text(""), phrase));
    EXPECT_FALSE(phrase_in_field(index_text("photo editor"), non_generic_tokens("!!")));
    EXPECT_TRUE(
        phrase_in_field(index_text("最高の写真加工アプリ"), non_generic_tokens("写真 加工")));
    EXPECT_FALSE(phrase_in_field(index_text("写真 アプリ 加工"), non_generic_tokens("写真 加工")));
}

// Words "w0001", "w0002", ... of five characters each, joined with spaces.
std::string numbered_words(std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        out += (out.empty() ? "w" : " w") + std::string(4 - n.size(), '0') + n;
    }
    return out;
}

TEST(PhraseInFieldTest, PhrasesOverTheLimitMatchNothing) {
    // 40 words of 5 characters: 200 characters, the longest phrase that still matches.
    const std::string longest = numbered_words(1, 40);
    const std::string over = numbered_words(1, 41);
    const TextIndex field = index_text("intro " + over + " outro");
    EXPECT_TRUE(phrase_in_field(field, non_generic_tokens(longest)));
    EXPECT_FALSE(phrase_in_field(field, non_generic_tokens(over)));
    EXPECT_EQ(name_match_strength(non_generic_tokens(longest), over, std::nullopt), 1.0F);
    EXPECT_EQ(name_match_strength(non_generic_tokens(over), over, std::nullopt), 0.0F);
    EXPECT_TRUE(contains_phrase_terms(field, longest));
    EXPECT_FALSE(contains_phrase_terms(field, over));
    // The limit counts characters, not bytes: 150 two-byte letters are within it, 201 one-byte
    // letters are not.
    std::string letters;
    for (int i = 0; i < 150; ++i) letters += "\u0436";
    EXPECT_TRUE(phrase_in_field(index_text(letters), non_generic_tokens(letters)));
    const std::string ascii(201, 'x');
    EXPECT_FALSE(phrase_in_field(index_text(ascii), non_generic_tokens(ascii)));
}

TEST(PhraseInFieldTest, OnlyTheFirstWordsOfAFieldAreSearched) {
    const auto phrase = non_generic_tokens("photo editor");
    const std::string filler = numbered_words(1, kMaxFieldTokens - 2);
    EXPECT_TRUE(phrase_in_field(index_text(filler + " photo editor"), phrase));
    EXPECT_FALSE(phrase_in_field(index_text(filler + " more photo editor"), phrase));
    EXPECT_EQ(name_match_strength(phrase, filler + " more photo editor", std::nullopt), 0.0F);
}

TEST(NameMatchStrengthTest, FullHalfAndNone) {
    set_generic_words(std::vector<std::string>{"app", "best"});
    const auto phrase = non_generic_tokens("photo editor");
    EXPECT_EQ(name_match_strength(phrase, "Photo & Video Editor", std::nullopt), 1.0F);
    EXPECT_EQ(name_match_strength(phrase, "Snap", "photo editor for you"), 1.0F);
    EXPECT_EQ(name_match_strength(phrase, "Editor", "photo tools"), 0.5F);
    EXPECT_EQ(name_match_strength(phrase, "Editor Photo", std::nullopt), 0.5F);
    EXPECT_EQ(name_match_strength(phrase, "Camera", "photo editor? no: photo, editor"), 1.0F);
    EXPECT_EQ(name_match_strength(phrase, "Camera", "photo tools, editor"), 0.0F);
    EXPECT_EQ(name_match_strength(phrase, "Editor", std::nullopt), 0.0F);
    EXPECT_EQ(name_match_strength(non_generic_tokens(""), "Photo Editor", std::nullopt), 0.0F);
    EXPECT_EQ(name_match_strength(non_generic_tokens("写真 加工"), "写真の加工", std::nullopt),
              1.0F);
    EXPECT_EQ(name_match_strength(non_generic_tokens("写真 加工"), "加工と写真", std::nullopt),
              0.5F);

    set_generic_words(std::vector<std::string>{"editor"});
    EXPECT_EQ(name_match_strength(non_generic_tokens("photo editor"), "Editor", "photo tools"),
              0.0F);
}

TEST(NameMatchStrengthTest, PreIndexedNamesGiveTheSameStrength) {
    set_generic_words(std::vector<std::string>{"app"});
    const std::pair<const char*, std::optional<std::string_view>> apps[] = {
        {"Photo & Video Editor", std::nullopt},
        {"Editor", "photo tools"},
        {"Camera", "photo tools, editor"},
        {"加工と写真", std::nullopt},
        {"写真", "加工"},
        {"Editor", std::nullopt}};
    for (const char* phrase : {"photo editor", "写真 加工", "editor"}) {
        const auto terms = non_generic_tokens(phrase);
        for (const auto& [name, subtitle] : apps) {
            EXPECT_EQ(
                name_match_strength(terms, index_text(name), index_text(subtitle.value_or(""))),
                name_match_strength(terms, name, subtitle))
                << phrase << " / " << name;
        }
    }
}

TEST(ContainsPhraseTermsTest, StrictTermsWithoutGenericWords) {
    set_generic_words(std::vector<std::string>{"best", "apps"});
    EXPECT_EQ(phrase_terms("best photo apps photo"), (std::vector<std::string>{"photo"}));
    EXPECT_TRUE(contains_phrase_terms(index_text("Photo"), "best photo apps"));
    EXPECT_FALSE(contains_phrase_terms(index_text("Photography"), "best photo apps"));
    EXPECT_FALSE(contains_phrase_terms(index_text("best apps"), "best apps"));
    EXPECT_EQ(phrase_terms("写真 加工"), (std::vector<std::string>{"写真加工"}));
    EXPECT_TRUE(contains_phrase_terms(index_text("写真加工アプリ"), "写真 加工"));
    EXPECT_TRUE(phrase_terms("").empty());
}

TEST(IsSubPhraseTest, WholeWordsOnly) {
    EXPECT_TRUE(is_sub_phrase("photo editor pro", "editor"));
    EXPECT_TRUE(is_sub_phrase("photo editor pro", "photo editor"));
    EXPECT_FALSE(is_sub_phrase("photo editor", "edit"));
    EXPECT_FALSE(is_sub_phrase("photo editor", "photo editor"));
    EXPECT_FALSE(is_sub_phrase("photo", "photo editor"));
}

}  // namespace
}  // namespace vorlaquin::rules

TEST(ThemeOptions, FoldedPhrasesReplaceTheWordsAndKeepTheRest) {
    vorlaquin::rules::ThemeOptions options{{"old"}, 3, 40, 5};
    auto folded = vorlaquin::rules::with_folded_phrases(options, {"Ｃｒａｓｈ", "  ", "Écran"});
    EXPECT_EQ(folded.words, (std::vector<std::string>{"crash", "ecran"}));
    EXPECT_EQ(folded.max_words, 3u);
    EXPECT_EQ(folded.max_candidates, 40u);
    EXPECT_EQ(folded.min_count, 5u);
}
