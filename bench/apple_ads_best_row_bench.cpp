// Choosing the best Apple Ads insight row of each asked phrase: 10,000 rows (2,500 phrases, four
// weekly rows each, in Apple's spelling and case, some rows without a value and some for terms
// not asked), built once at start-up. The quick run of the test suite (VQ_BENCH_SMOKE set) builds
// 400 rows instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vorlaquin/popularity/apple_ads_popularity.hpp"

namespace {

using namespace vorlaquin::popularity;

struct Insights {
    std::vector<std::string> asked;
    std::vector<SearchTermRow> rows;
};

const Insights& insights() {
    static const Insights data = [] {
        const std::size_t kRows = std::getenv("VQ_BENCH_SMOKE") ? 400 : 10'000;
        const char* weeks[] = {"2025-05-18", "2025-05-25", "2025-06-01", "2025-06-08"};
        Insights out;
        for (std::size_t phrase = 0; out.rows.size() < kRows; ++phrase) {
            out.asked.push_back("photo  editor " + std::to_string(phrase));
            const std::string term =
                (phrase % 9 == 8 ? "Unasked Term " : "Photo Editor ") + std::to_string(phrase);
            for (std::size_t w = 0; w < 4 && out.rows.size() < kRows; ++w) {
                SearchTermRow row{term, "US", "Photo & Video", weeks[(phrase + w) % 4], {}, {}, {}};
                if ((phrase + w) % 7 == 0) {
                    row.popularity_1to5 = static_cast<double>((phrase + w) % 5 + 1);
                } else if ((phrase + w) % 11 != 0) {
                    row.popularity_1to100 = static_cast<double>((phrase * 37 + w * 13) % 1000) / 10;
                }
                out.rows.push_back(std::move(row));
            }
        }
        return out;
    }();
    return data;
}

void BM_BestRowOfTenThousandInsightRows(benchmark::State& state) {
    const Insights& data = insights();
    std::size_t phrases = 0;
    for (auto _ : state) {
        auto best = best_search_term_rows(data.rows, data.asked);
        phrases = best.size();
        benchmark::DoNotOptimize(best);
    }
    state.counters["rows"] = static_cast<double>(data.rows.size());
    state.counters["phrases"] = static_cast<double>(phrases);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.rows.size()));
}
BENCHMARK(BM_BestRowOfTenThousandInsightRows)->Unit(benchmark::kMillisecond);

}  // namespace
