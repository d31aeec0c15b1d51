// Fast localization of one chosen listing into every App Store locale (50), with the bundled
// English dictionary, a live listing per locale, required searches and candidate phrases; and the
// keyword-field clean-up of the 50 locales' fields alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/data_bundle.hpp"
#include "vorlaquin/engine/optimizer/localize_fast.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

std::vector<std::string> app_store_locales() {
    std::vector<std::string> locales;
    const auto text = bundled_file("markets/locales.json");
    if (!text) return locales;
    const nlohmann::json table = nlohmann::json::parse(*text);
    for (const auto& row : table.at("apple")) {
        locales.push_back(row.at(0).get<std::string>());
    }
    return locales;
}

rules::Listing localize_bench_listing(const std::string& locale, std::string title,
                                      std::string subtitle, std::string keywords) {
    rules::Listing listing;
    listing.locale = locale;
    listing.title = std::move(title);
    listing.subtitle = std::move(subtitle);
    listing.keywords = std::move(keywords);
    return listing;
}

struct LocaleCase {
    rules::Listing candidate;
    FastLocalizeInput input;
};

std::vector<LocaleCase> localize_bench_cases() {
    auto tables = rules::load_bundled_scoring_tables();
    auto words = std::make_shared<const EnglishWords>(
        tables ? english_word_set((*tables)->english_words) : EnglishWords{});
    const rules::Listing source = localize_bench_listing(
        "en-US", "Acme: Photo Editor", "Edit pictures and collages",
        "filter,collage,camera,retouch,blur,crop,sticker,frame,effects,selfie,beauty");
    std::vector<LocaleCase> cases;
    for (const std::string& locale : app_store_locales()) {
        LocaleCase c;
        c.candidate = localize_bench_listing(
            locale, "Acme: Fotos Bearbeiten", "Bilder und Collagen",
            "filter,collage,kamera,retusche,unschärfe,zuschneiden,sticker,rahmen,effekte,selfie");
        c.input.locale = locale;
        c.input.source = source;
        c.input.required_phrases = {"foto editor", "collage maker", "bild bearbeiten"};
        c.input.candidates = {"fotobearbeitung", "bilder bearbeiten app", "photo collage",
                              "fotofilter", "schönheit kamera", "collage erstellen"};
        c.input.blocked_words = {"free", "gratis"};
        c.input.tracked_labels = {"photo editor", "collage maker", "picture editor"};
        c.input.local_terms = {"fotoeditor", "collage ersteller"};
        c.input.english_words = words;
        c.input.live_listing = localize_bench_listing(locale, "Acme: Fotos", "Bilder schnell bearbeiten",
                                                      "foto,bild,kamera,filter,rahmen,aufkleber");
        cases.push_back(std::move(c));
    }
    return cases;
}

void BM_FastLocalizeAllAppStoreLocales(benchmark::State& state) {
    const std::vector<LocaleCase> cases = localize_bench_cases();
    for (auto _ : state) {
        for (const LocaleCase& c : cases) {
            benchmark::DoNotOptimize(fast_localize(c.candidate, c.input));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_FastLocalizeAllAppStoreLocales);

void BM_CleanKeywordFieldAllAppStoreLocales(benchmark::State& state) {
    const std::vector<LocaleCase> cases = localize_bench_cases();
    for (auto _ : state) {
        for (const LocaleCase& c : cases) {
            benchmark::DoNotOptimize(clean_keyword_field(c.candidate, c.input.blocked_words));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_CleanKeywordFieldAllAppStoreLocales);

}  // namespace
