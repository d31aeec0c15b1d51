// Outside text of 1 MB through the listing text rules: a phrase, brand, name or field that long
// must not stall a worker. Each case must finish well under a second; before the rules bounded
// what they read, the copy check took minutes on the first of them.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace {

using namespace vorlaquin::rules;

constexpr std::size_t kMegabyte = 1 << 20;

void load_tables() {
    auto tables = load_bundled_scoring_tables();
    if (!tables) throw std::runtime_error("scoring tables did not load");
}

// Words of two to four Hangul syllables, each word different from its neighbours, separated by
// spaces, up to about `bytes` bytes.
std::string hangul_words(std::size_t bytes, char32_t first_syllable) {
    std::string out;
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        for (std::size_t s = 0; s < 2 + i % 3; ++s) {
            vorlaquin::append_utf8(out, first_syllable + static_cast<char32_t>((i * 7 + s) % 2000));
        }
        out.push_back(' ');
    }
    return out;
}

// Compatibility characters that fold to short words: parenthesised and circled letters, Roman
// numerals, unit squares, ligatures, fractions and the Arabic ligature that spells four words.
std::string compatibility_text(std::size_t bytes) {
    constexpr char32_t kChars[] = {0x249C, 0x24D0, 0x216B, 0x3392, 0x33C2, 0xFB00,
                                   0x00BC, 0x2121, 0x2474, 0xFDFA, 0x3000, 0xFF41};
    std::string out;
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        vorlaquin::append_utf8(out, kChars[i % std::size(kChars)]);
    }
    return out;
}

std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out.append(piece);
    return out;
}

// A listing with `text` in every App Store field.
Listing every_field(std::string locale, const std::string& text) {
    return {.locale = std::move(locale),
            .title = text,
            .subtitle = text,
            .keywords = text,
            .description = text,
            .promotional_text = text};
}

void BM_CheckListingCopyHangulPhraseAndBrand1MB(benchmark::State& state) {
    load_tables();
    const Listing listing{.locale = "ko",
                          .title = "사진 편집기",
                          .subtitle = "필터와 콜라주",
                          .keywords = "사진,편집,필터,콜라주",
                          .description = "사진을 쉽게 편집하세요. 지금 다운로드하세요."};
    const CopyContext context{.tracked_phrases = {hangul_words(kMegabyte, 0xAC00), "사진 편집"},
                              .competitor_brands = {hangul_words(kMegabyte, 0xB000), "스냅"},
                              .own_names = {"사진 편집기"},
                              .store = vorlaquin::Store::apple};
    for (auto _ : state) benchmark::DoNotOptimize(check_listing_copy(listing, context));
}
BENCHMARK(BM_CheckListingCopyHangulPhraseAndBrand1MB)->Unit(benchmark::kMillisecond);

// The same check with every field of the listing 1 MB long as well.
void BM_CheckListingCopyHangulEverything1MB(benchmark::State& state) {
    load_tables();
    const std::string text = hangul_words(kMegabyte, 0xAC00);
    const Listing listing = every_field("ko", text);
    const CopyContext context{.tracked_phrases = {text},
                              .competitor_brands = {hangul_words(kMegabyte, 0xB000)},
                              .own_names = {text},
                              .store = vorlaquin::Store::apple};
    for (auto _ : state) benchmark::DoNotOptimize(check_listing_copy(listing, context));
}
BENCHMARK(BM_CheckListingCopyHangulEverything1MB)->Unit(benchmark::kMillisecond);

// Every field 1 MB of store names, claims and repeated words, with as many tracked phrases.
void BM_CheckListingCopyLatinEverything1MB(benchmark::State& state) {
    load_tables();
    const std::string text =
        repeated("best iPhone app by Apple for iPad, free photo editor. ", kMegabyte);
    std::vector<std::string> phrases;
    for (std::size_t i = 0; i < 20000; ++i) phrases.push_back("photo " + std::to_string(i));
    const Listing listing = every_field("en-US", text);
    const CopyContext context{.tracked_phrases = phrases,
                              .competitor_brands = {text, "Snapseed Photo Editor"},
                              .own_names = {text},
                              .keyword_filler_words = {"best", "free", "app"},
                              .store = vorlaquin::Store::apple};
    for (auto _ : state) benchmark::DoNotOptimize(check_listing_copy(listing, context));
}
BENCHMARK(BM_CheckListingCopyLatinEverything1MB)->Unit(benchmark::kMillisecond);

// Phrase, name and subtitle of 1 MB compatibility characters, compiled and indexed per call as a
// caller with outside text does.
void BM_NameMatchCompatibilityCharacters1MB(benchmark::State& state) {
    load_tables();
    const std::string text = compatibility_text(kMegabyte);
    for (auto _ : state) {
        const PhraseTerms phrase = non_generic_tokens(text);
        benchmark::DoNotOptimize(name_match_strength(phrase, text, text));
    }
}
BENCHMARK(BM_NameMatchCompatibilityCharacters1MB)->Unit(benchmark::kMillisecond);

// A 1 MB name against the longest phrase a project can track, made of the same words, so that
// almost every position starts a partial match.
void BM_NameMatchLongestPhraseIn1MBName(benchmark::State& state) {
    load_tables();
    const std::string name = repeated("photoeditor photo ", kMegabyte);
    const PhraseTerms phrase = non_generic_tokens(repeated("photo ", 190) + "filters");
    const TextIndex name_index = index_text(name);
    const TextIndex subtitle_index = index_text(name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(name_match_strength(phrase, name_index, subtitle_index));
    }
}
BENCHMARK(BM_NameMatchLongestPhraseIn1MBName)->Unit(benchmark::kMillisecond);

// A 1 MB phrase in a 1 MB field, both indexed once.
void BM_PhraseInField1MB(benchmark::State& state) {
    load_tables();
    const std::string text = repeated("photo editor collage maker ", kMegabyte);
    const TextIndex field = index_text(text);
    const PhraseTerms phrase = non_generic_tokens(text + "filters");
    for (auto _ : state) benchmark::DoNotOptimize(phrase_in_field(field, phrase));
}
BENCHMARK(BM_PhraseInField1MB)->Unit(benchmark::kMillisecond);

// A 1 MB field of one word and a phrase of that word as one long token.
void BM_PhraseInFieldLongToken1MB(benchmark::State& state) {
    load_tables();
    const TextIndex field = index_text(repeated("a ", kMegabyte));
    const PhraseTerms phrase = non_generic_tokens(repeated("a", kMegabyte) + " b");
    for (auto _ : state) benchmark::DoNotOptimize(phrase_in_field(field, phrase));
}
BENCHMARK(BM_PhraseInFieldLongToken1MB)->Unit(benchmark::kMillisecond);

}  // namespace
