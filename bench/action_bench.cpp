// Reading a stream of mixed commands, as the IPC server and the window's dispatch receive them:
// object and array forms, small and mid-sized payloads, one nested record each few commands.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorlaquin/engine/wire/action.hpp"

namespace {

using namespace vorlaquin::engine;

const std::vector<std::string>& command_texts() {
    static const std::vector<std::string> texts = {
        R"({"type":"keyword.add","projectId":"12","label":"photo editor","localize":true,"section":"listing","market":"us"})",
        R"(["keyword.remove","5"])",
        R"({"type":"check.run","projectId":"12","markets":["us","de","fr"],"force":false})",
        R"({"type":"project.add","store":"apple","appIdOrUrl":"https://apps.apple.com/app/id123","kind":"mine","markets":["us","gb"]})",
        R"({"type":"optimizer.option.add","projectId":"12","listing":{"locale":"en-US","title":"Photo Editor","subtitle":"Filters & effects","keywords":"photo,edit,filter"},"label":"Mine"})",
        R"({"type":"audit.run","projectId":"12","options":{"countries":["us"],"useAi":false}})",
        R"({"type":"settings.save","settings":{"theme":"dark","checkHour":7,"alerts":{"enabled":true}}})",
        R"(["assistant.ask","12","Which keywords should I drop?","keywords",null])",
        R"({"type":"jobs.clear"})",
        R"({"type":"screenshots.slide.set","projectId":"12","slideId":"s1","heading":"Edit *fast*","style":{"textColor":"#fff"},"boxes":[{"id":"b1","text":"New"}]})",
    };
    return texts;
}

void BM_ReadMixedCommands10k(benchmark::State& state) {
    std::vector<wire::Value> values;
    for (const auto& text : command_texts()) values.push_back(wire::parse_value(text).value());
    for (auto _ : state) {
        std::size_t ok = 0;
        for (int i = 0; i < 10000; ++i) {
            auto action = read_action(values[static_cast<std::size_t>(i) % values.size()]);
            ok += action.has_value() ? 1 : 0;
        }
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReadMixedCommands10k)->Unit(benchmark::kMillisecond);

// The same stream from JSON text, parsing included.
void BM_ParseAndReadMixedCommands10k(benchmark::State& state) {
    const auto& texts = command_texts();
    for (auto _ : state) {
        std::size_t ok = 0;
        for (int i = 0; i < 10000; ++i) {
            auto value = wire::parse_value(texts[static_cast<std::size_t>(i) % texts.size()]);
            if (!value) continue;
            ok += read_action(*value).has_value() ? 1 : 0;
        }
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParseAndReadMixedCommands10k)->Unit(benchmark::kMillisecond);

}  // namespace
