// The long-text check the optimizer view and the copy rewrite run on every description: a
// description of 4000 characters against 8 target phrases.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorlaquin/engine/optimizer/copy_checks.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

const char* const kCopyWords[] = {"photo", "editor", "filters", "collage", "quick",
                                  "effects", "share", "camera", "retouch", "frames"};

std::string copy_bench_text() {
    std::string text;
    for (std::size_t i = 0; text.size() < 4000; ++i) {
        if (!text.empty()) text += (i % 12 == 0) ? ". " : " ";
        text += kCopyWords[(i * 7) % 10];
    }
    text.resize(4000);
    return text;
}

void BM_CheckCopyText(benchmark::State& state) {
    const std::string text = copy_bench_text();
    const std::vector<std::string> phrases{"photo editor", "filters",     "collage maker",
                                           "quick effects", "camera",     "retouch frames",
                                           "share photos",  "photo collage"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(check_copy_text(Store::google, CopyField::description, text, phrases));
    }
}
BENCHMARK(BM_CheckCopyText);

}  // namespace
