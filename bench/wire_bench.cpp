// Decoding and re-encoding a whole screenshot design, the largest payload that commands carry.
#include <benchmark/benchmark.h>

#include "vorlaquin/engine/wire/screenshot_design.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace {

using namespace vorlaquin::engine;

std::string golden_text() {
    return vorlaquin::testkit::read_source_file("libs/engine/tests/data/wire/golden_design.json");
}

void BM_DesignRoundTrip1000(benchmark::State& state) {
    const std::string text = golden_text();
    if (text.empty()) {
        state.SkipWithError("golden design not found");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            auto value = wire::parse_value(text);
            auto design = wire::decode<ScreenshotDesign>(*value);
            std::string out = wire::to_text(write(*design));
            benchmark::DoNotOptimize(out);
        }
    }
}
BENCHMARK(BM_DesignRoundTrip1000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_DesignParse(benchmark::State& state) {
    const std::string text = golden_text();
    if (text.empty()) {
        state.SkipWithError("golden design not found");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(wire::parse_value(text));
}
BENCHMARK(BM_DesignParse);

void BM_DesignDecode(benchmark::State& state) {
    const auto value = wire::parse_value(golden_text());
    if (!value) {
        state.SkipWithError("golden design not readable");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(wire::decode<ScreenshotDesign>(*value));
}
BENCHMARK(BM_DesignDecode);

void BM_DesignEncode(benchmark::State& state) {
    const auto value = wire::parse_value(golden_text());
    if (!value) {
        state.SkipWithError("golden design not readable");
        return;
    }
    const auto design = wire::decode<ScreenshotDesign>(*value);
    if (!design) {
        state.SkipWithError("golden design not readable");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(wire::to_text(write(*design)));
}
BENCHMARK(BM_DesignEncode);

}  // namespace
