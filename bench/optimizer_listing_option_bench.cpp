// Building listing options: 10 options, each measured with the live listing against 200 measured
// phrases, with a winnability model (the chance of every phrase and the expected reach).
#include <benchmark/benchmark.h>

#include <string>

#include "vorlaquin/engine/optimizer/listing_option.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

const char* const kOptionWords[] = {"notes", "memo",  "todo",    "list",     "planner",
                                    "journal", "diary", "reminder", "checklist", "tasks"};

OptimizerDoc option_bench_doc() {
    OptimizerDoc doc = fresh_optimizer_doc(1, Store::apple);
    doc.state.current.locale = "en-US";
    doc.state.current.title = "Notes: Memo Pad";
    doc.state.current.subtitle = "Quick notes and lists";
    doc.state.current.keywords = "memo,todo,list,planner,journal,diary,checklist,reminder";
    doc.state.current.description = std::string(1500, 'd');
    for (std::size_t i = 0; i < 200; ++i) {
        std::string phrase = std::string(kOptionWords[i % 10]) + " " + kOptionWords[(i / 10) % 10];
        if (i >= 100) phrase += " app";
        doc.measured.push_back(PhraseMetric{std::move(phrase), static_cast<std::uint8_t>(i % 100),
                                            static_cast<std::uint8_t>(i % 90), std::nullopt,
                                            i % 3 == 0 ? std::optional<std::uint32_t>(i) : std::nullopt});
    }
    doc.strength = 40;
    doc.winnability = rules::WinnabilityTables{.midpoint = 5, .width = 12, .ranked_top = 3,
                                               .ranked_within = 20, .ranked_floor = 0.4};
    return doc;
}

void BM_BuildTenOptions(benchmark::State& state) {
    const OptimizerDoc doc = option_bench_doc();
    std::vector<rules::Listing> listings;
    for (std::size_t i = 0; i < 10; ++i) {
        rules::Listing l;
        l.locale = "en-US";
        l.title = std::string("Notes ") + kOptionWords[i] + " Pad";
        l.subtitle = std::string(kOptionWords[(i + 3) % 10]) + " and " + kOptionWords[(i + 5) % 10];
        l.keywords = "todo,list,planner,app,journal";
        listings.push_back(std::move(l));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < listings.size(); ++i) {
            auto option = build_listing_option(doc, listings[i], "opt-" + std::to_string(i + 1),
                                               "Option", "", false);
            benchmark::DoNotOptimize(option);
        }
    }
}
BENCHMARK(BM_BuildTenOptions)->Unit(benchmark::kMillisecond);

}  // namespace
