#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/locale_guard.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/store_locales.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;

EnglishWords guard_words() {
    const std::vector<std::string> list{"photo edit", "MAKE study", "run\tplay"};
    return english_word_set(list);
}

TEST(LocaleGuard, SuffixRulesFindTheDictionaryWord) {
    const EnglishWords words = guard_words();
    for (const char* word : {"photos", "edited", "making", "studies", "running", "plays", "Photo"}) {
        EXPECT_TRUE(is_english_word(words, word)) << word;
    }
    // Stems shorter than three bytes are never tried: "sing" has the stem "s".
    for (const char* word : {"ing", "sing", "fotos", "bild"}) {
        EXPECT_FALSE(is_english_word(words, word)) << word;
    }
    EXPECT_FALSE(is_english_word(EnglishWords{}, "photo"));
}

TEST(LocaleGuard, PlayersIsFoundThroughTheRuleItsStemAllows) {
    EXPECT_TRUE(english_by_suffix("players", english_word_set(std::vector<std::string>{"player"}),
                                  "s", ""));
    EXPECT_FALSE(english_by_suffix("players", english_word_set(std::vector<std::string>{"play"}),
                                   "s", ""));
    EXPECT_TRUE(english_by_suffix("players", english_word_set(std::vector<std::string>{"play"}),
                                  "ers", ""));
    EXPECT_TRUE(is_english_word(english_word_set(std::vector<std::string>{"play"}), "players"));
}

TEST(LocaleGuard, EnglishLocalesSearchInEnglishWithoutALookup) {
    for (const char* locale : {"en-CA", "EN", "en_gb", "en-XX"}) {
        EXPECT_TRUE(searches_in_english(locale, Store::apple)) << locale;
    }
    const rules::MarketInfo* german = rules::market_for_locale(Store::apple, "de-DE");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(searches_in_english("de-DE", Store::apple), german->englishSearch);
    EXPECT_FALSE(searches_in_english("xx-YY", Store::apple));
    EXPECT_FALSE(searches_in_english("eng-US", Store::apple));
}

TEST(LocaleGuard, CopiedSourceTextIgnoresBrandWords) {
    const WordIndex source = rules::index_text("Acme Photo Editor");
    const WordIndex live = rules::index_text("Fotos Bearbeiten");
    const std::vector<std::string> brands{"Acme"};
    EXPECT_TRUE(is_copied_source_text("Photo Editor", source, live, brands));
    EXPECT_TRUE(is_copied_source_text("Acme Photos Editor", source, live, brands));
    // A brand-only text is never copied source text.
    EXPECT_FALSE(is_copied_source_text("Acme", source, WordIndex{}, brands));
    EXPECT_FALSE(is_copied_source_text("", source, WordIndex{}, brands));
    // A word the other text shares, or one the source lacks, makes it no copy.
    EXPECT_FALSE(is_copied_source_text("Photo Editor", source, rules::index_text("photo"), brands));
    EXPECT_FALSE(is_copied_source_text("Photo Bild", source, live, brands));
}

TEST(LocaleGuard, UntranslatedTextNeedsEnglishSourceWordsTheLocaleLacks) {
    const EnglishWords words = guard_words();
    const WordIndex source = rules::index_text("photo editor run");
    const WordIndex local = rules::index_text("fotos bild");
    EXPECT_TRUE(is_untranslated_text(false, source, words, local, "photos"));
    EXPECT_TRUE(is_untranslated_text(false, source, words, local, "Run photos"));
    // "running" is English but no source word: the source index holds "run" only.
    EXPECT_FALSE(is_untranslated_text(false, source, words, local, "running"));
    // English market: nothing is untranslated.
    EXPECT_FALSE(is_untranslated_text(true, source, words, local, "photos"));
    // "editor" is not in the dictionary; the local index holds "foto"; "play" is not a source word.
    EXPECT_FALSE(is_untranslated_text(false, source, words, local, "editor"));
    EXPECT_FALSE(is_untranslated_text(false, source, words, rules::index_text("photo"), "photo"));
    EXPECT_FALSE(is_untranslated_text(false, source, words, local, "play"));
    EXPECT_FALSE(is_untranslated_text(false, source, words, local, " "));
}

TEST(LocaleGuard, EnglishCandidatesLeaveOutsideEnglishMarkets) {
    const EnglishWords words = guard_words();
    const WordIndex source = rules::index_text("photo editor");
    const std::vector<std::string> phrases{"fotos bearbeiten", "photo bearbeiten", "bild", "edit"};
    EXPECT_THAT(drop_english_candidates(false, source, words, phrases),
                ElementsAre("fotos bearbeiten", "bild", "edit"));
    EXPECT_EQ(drop_english_candidates(true, source, words, phrases), phrases);
}

TEST(LocaleGuard, BundledDictionaryReachesTheGuard) {
    auto tables = rules::load_bundled_scoring_tables();
    ASSERT_TRUE(tables.has_value());
    const EnglishWords words = english_word_set((*tables)->english_words);
    EXPECT_GT(words.size(), 50000u);
    for (const char* word : {"photos", "editor", "running", "weather", "app"}) {
        EXPECT_TRUE(is_english_word(words, word)) << word;
    }
    for (const char* word : {"fotos", "bearbeiten", "schlaf"}) {
        EXPECT_FALSE(is_english_word(words, word)) << word;
    }
    const EnglishWords loaded = load_english_words(*embedded_data_bundle());
    EXPECT_EQ(loaded.size(), words.size());
}

}  // namespace
}  // namespace vorlaquin::engine
