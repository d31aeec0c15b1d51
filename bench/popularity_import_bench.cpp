// Importing a popularity file at the size limit: a 50 MiB CSV of keywords, search volumes and
// countries (with a title line, quoted phrases, local number forms and repeated phrases), built
// once at start-up. The quick run of the test suite (VQ_BENCH_SMOKE set) builds 1 MiB instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/popularity/import.hpp"

namespace {

using namespace vorlaquin;

const std::string& fifty_mib_csv() {
    static const std::string text = [] {
        const std::size_t kSize = (std::getenv("VQ_BENCH_SMOKE") ? 1u : 50u) * 1024 * 1024;
        const char* countries[] = {"US", "gb", "DE", "fr", ""};
        std::string out = "Keyword research export\nKeyword,Avg. Monthly Searches,Country\n";
        out.reserve(kSize + 256);
        for (std::size_t i = 0; out.size() < kSize - 128; ++i) {
            // About one phrase in eight repeats an earlier one, in another spelling.
            const std::size_t n = i % 8 == 7 ? i / 2 : i;
            out += i % 5 == 0 ? "\"photo, editor " : "photo  Editor ";
            out += std::to_string(n);
            if (i % 5 == 0) out += '"';
            out += ',';
            out += i % 3 == 0 ? std::to_string(n % 9'000) + "." + std::to_string(100 + n % 900)
                              : std::to_string(n % 5'000) + (i % 7 == 0 ? "k" : "");
            out += ',';
            out += countries[i % 5];
            out += '\n';
        }
        out.append(kSize - out.size(), '\n');
        return out;
    }();
    return text;
}

void BM_ImportFiftyMibCsv(benchmark::State& state) {
    const std::string& csv = fifty_mib_csv();
    ManualClock clock;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto parsed = popularity::parse_popularity_import(clock, csv, Store::apple, "us");
        if (!parsed) {
            state.SkipWithError(popularity::display_popularity_error(parsed.error()).c_str());
            break;
        }
        rows = parsed->rows.size();
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ImportFiftyMibCsv)->Unit(benchmark::kMillisecond);

}  // namespace
