// The API declaration text: building it whole (what every IPC `methods` call pays, nothing is
// cached), reading the action names back from a built text, and both together as `methods` does.
#include <benchmark/benchmark.h>

#include <string>

#include "vorlaquin/engine/api/declarations.hpp"

namespace {

using namespace vorlaquin::engine;

void BM_ApiDeclarations(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = api::api_declarations();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ApiDeclarations);

void BM_ReadActionNames(benchmark::State& state) {
    const std::string text = api::api_declarations();
    for (auto _ : state) {
        auto names = api::read_action_names(text);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_ReadActionNames);

void BM_MethodsActionList(benchmark::State& state) {
    for (auto _ : state) {
        auto names = api::read_action_names(api::api_declarations());
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_MethodsActionList);

}  // namespace
