// Page-level estimates of a rank check or a re-estimate migration: estimate_difficulty over 50
// results for 1,000 phrases.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorlaquin/rules/estimates.hpp"

namespace {

using vorlaquin::AppSummary;
using vorlaquin::Store;
using vorlaquin::rules::SerpPage;

struct Fixture {
    std::vector<std::string> phrases;
    std::vector<std::string> ids;
    std::vector<AppSummary> apps;

    Fixture() {
        const char* words[] = {"sleep", "noise", "white", "rain",
                               "focus", "calm",  "timer", "sound"};
        for (int i = 0; i < 1000; ++i) {
            phrases.push_back(std::string(words[i % 8]) + " " + words[(i / 8) % 8] + " " +
                              std::to_string(i % 13));
        }
        for (int i = 0; i < 50; ++i) {
            AppSummary app;
            app.store = Store::google;
            app.id = "com.example.app" + std::to_string(i);
            app.name = std::string(words[i % 8]) + " " + words[(i + 3) % 8] + " Pro";
            app.subtitle = std::string("Relax with ") + words[(i + 5) % 8];
            app.rating_count = static_cast<std::uint64_t>(1000 + 37 * i);
            app.installs = static_cast<std::uint64_t>(100000 + 5000 * i);
            ids.push_back(app.id);
            apps.push_back(std::move(app));
        }
    }
};

void BM_EstimateDifficulty1000Phrases(benchmark::State& state) {
    const Fixture fixture;
    const std::vector<std::string> excluded = {"com.example.app7"};
    for (auto _ : state) {
        for (const auto& phrase : fixture.phrases) {
            const SerpPage page{phrase, fixture.ids, fixture.apps};
            benchmark::DoNotOptimize(
                vorlaquin::rules::estimate_difficulty(page, true, excluded, 0.6));
        }
    }
}
BENCHMARK(BM_EstimateDifficulty1000Phrases)->Unit(benchmark::kMillisecond);

}  // namespace
