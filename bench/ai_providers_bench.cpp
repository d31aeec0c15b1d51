// The providers' readers of large outputs: OpenRouter's model catalogue (1,000 models parsed,
// ordered and turned into the settings list) and a 5 MB OpenCode event stream.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "vorlaquin/ai/opencode.hpp"
#include "vorlaquin/ai/openrouter.hpp"

namespace {

using namespace vorlaquin;

bool providers_smoke() {
    return std::getenv("VQ_BENCH_SMOKE") != nullptr;
}

nlohmann::json catalogue_data(int count) {
    nlohmann::json data = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        nlohmann::json model = {{"id", "vendor" + std::to_string(i % 37) + "/model-" + std::to_string(i) +
                                           (i % 9 == 0 ? ":free" : "")},
                                {"name", "Model " + std::to_string(count - i) + (i % 9 == 0 ? " (free)" : "")},
                                {"architecture", {{"output_modalities", {"text"}}}},
                                {"supported_parameters", {"response_format", "reasoning", "tools"}}};
        if (i % 5 != 0) {
            model["pricing"] = {{"prompt", "0.00000" + std::to_string(i % 90 + 10)},
                                {"completion", "0.0000" + std::to_string(i % 70 + 10)}};
        }
        data.push_back(std::move(model));
    }
    return data;
}

void BM_OpenRouterCatalogue(benchmark::State& state) {
    const nlohmann::json data = catalogue_data(providers_smoke() ? 50 : 1000);
    for (auto _ : state) {
        std::vector<ai::OpenRouterModel> models;
        for (const auto& element : data) {
            if (auto model = ai::parse_openrouter_model(element)) models.push_back(std::move(*model));
        }
        ai::sort_openrouter_models(models);
        std::vector<ai::ModelEntry> entries;
        for (const auto& model : models) entries.push_back(ai::openrouter_model_entry(model));
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_OpenRouterCatalogue);

std::string opencode_stream(std::size_t bytes) {
    std::string out;
    int i = 0;
    while (out.size() < bytes) {
        const nlohmann::json event = {
            {"type", i % 4 == 0 ? "reasoning" : "text"},
            {"part", {{"type", i % 4 == 0 ? "reasoning" : "text"},
                      {"text", "piece " + std::to_string(i) + " of the answer, with some words. "}}}};
        out += event.dump();
        out += '\n';
        ++i;
    }
    return out;
}

void BM_OpenCodeEvents(benchmark::State& state) {
    const std::string stream = opencode_stream(providers_smoke() ? 50'000 : 5'000'000);
    for (auto _ : state) {
        auto events = ai::read_opencode_events(stream);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_OpenCodeEvents);

}  // namespace
