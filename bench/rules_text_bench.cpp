// Speed of the listing text rules on their hot paths: folding, name matching of search results
// against compiled phrases, and the listing copy checks of one locale.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace {

using namespace vorlaquin::rules;

const std::vector<std::string> kWords{
    "photo",   "editor", "Café",    "filters",  "video",         "maker",   "Straße",
    "collage", "beauty", "camera",  "retouche", "l'application", "musique", "ＡＰＰ",
    "selfie",  "ещё",    "写真",    "加工",     "편집기",        "timer",   "planner",
    "notes",   "budget", "tracker", "fitness",  "Übung",         "jeux",    "juegos"};

std::string word(std::size_t i) {
    return kWords[i % kWords.size()];
}

std::vector<std::string> app_names() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 50; ++i) {
        names.push_back(word(i) + " " + word(i * 7 + 3) + " & " + word(i * 13 + 5) + " Pro");
    }
    return names;
}

std::vector<std::string> phrases() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 1000; ++i) out.push_back(word(i) + " " + word(i / 7 + i * 3));
    return out;
}

void load_tables() {
    auto tables = load_bundled_scoring_tables();
    if (!tables) throw std::runtime_error("scoring tables did not load");
}

void BM_FoldText(benchmark::State& state) {
    const std::string text =
        "Photo Editor & Collage Maker: L'application ＰＲＯ – Café, Straße, ещё, 写真加工 ✨";
    for (auto _ : state) benchmark::DoNotOptimize(fold_text(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FoldText);

void BM_FoldTextAscii(benchmark::State& state) {
    const std::string text = "Photo Editor and Collage Maker - Filters, Effects, Stickers 2024";
    for (auto _ : state) benchmark::DoNotOptimize(fold_text(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FoldTextAscii);

// 50 search-result names against 1,000 phrases compiled once.
void BM_NameMatch50x1000(benchmark::State& state) {
    load_tables();
    const auto names = app_names();
    std::vector<PhraseTerms> compiled;
    for (const auto& p : phrases()) compiled.push_back(non_generic_tokens(p));
    for (auto _ : state) {
        float total = 0;
        for (const auto& phrase : compiled) {
            for (const auto& name : names) total += name_match_strength(phrase, name, std::nullopt);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 50 * 1000));
}
BENCHMARK(BM_NameMatch50x1000)->Unit(benchmark::kMillisecond);

// The same with the 50 names indexed once.
void BM_NameMatchIndexed50x1000(benchmark::State& state) {
    load_tables();
    std::vector<TextIndex> names;
    for (const auto& n : app_names()) names.push_back(index_text(n));
    const TextIndex no_subtitle;
    std::vector<PhraseTerms> compiled;
    for (const auto& p : phrases()) compiled.push_back(non_generic_tokens(p));
    for (auto _ : state) {
        float total = 0;
        for (const auto& phrase : compiled) {
            for (const auto& name : names) total += name_match_strength(phrase, name, no_subtitle);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 50 * 1000));
}
BENCHMARK(BM_NameMatchIndexed50x1000)->Unit(benchmark::kMillisecond);

// 50 names indexed once, 1,000 phrases tested with phrase_in_field.
void BM_PhraseInField50x1000(benchmark::State& state) {
    load_tables();
    std::vector<TextIndex> names;
    for (const auto& n : app_names()) names.push_back(index_text(n));
    std::vector<PhraseTerms> compiled;
    for (const auto& p : phrases()) compiled.push_back(non_generic_tokens(p));
    for (auto _ : state) {
        int hits = 0;
        for (const auto& phrase : compiled) {
            for (const auto& name : names) hits += phrase_in_field(name, phrase) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 50 * 1000));
}
BENCHMARK(BM_PhraseInField50x1000)->Unit(benchmark::kMillisecond);

void BM_CheckListingCopy4000(benchmark::State& state) {
    load_tables();
    std::string description;
    for (std::size_t i = 0; description.size() < 3990; ++i) {
        description += word(i) + (i % 12 == 11 ? ".\n" : " ");
    }
    description = description.substr(0, 3990) + " Download";
    const Listing listing{.locale = "en-US",
                          .title = "Photo Editor: Collage Maker",
                          .subtitle = "Filters, effects and stickers",
                          .keywords = "photo,editor,collage,filter,effect,sticker,beauty,selfie",
                          .description = description,
                          .promotional_text = "New filters every week."};
    CopyContext context{.tracked_phrases = {},
                        .competitor_brands = {"Snapseed", "PicsArt", "Canva", "VSCO"},
                        .own_names = {"Photo Editor: Collage Maker", "Photo Editor"},
                        .keyword_filler_words = {"best", "free", "app"},
                        .store = vorlaquin::Store::apple};
    for (const auto& p : phrases()) {
        if (context.tracked_phrases.size() < 40) context.tracked_phrases.push_back(p);
    }
    for (auto _ : state) benchmark::DoNotOptimize(check_listing_copy(listing, context));
}
BENCHMARK(BM_CheckListingCopy4000)->Unit(benchmark::kMicrosecond);

}  // namespace
