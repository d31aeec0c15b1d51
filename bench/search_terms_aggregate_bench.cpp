// Merging a search-term refresh's report rows into statistics: 100,000 rows over 20 countries
// (2,000 terms per country in mixed case and spacing, a third of them matched by one of several
// keywords, some low-volume rows), built once at start-up. The quick run of the test suite
// (VQ_BENCH_SMOKE set) builds 2,000 rows instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vorlaquin/engine/search_terms/search_terms.hpp"

namespace {

using vorlaquin::popularity::SearchTermReportRow;

const std::vector<SearchTermReportRow>& report_rows() {
    static const std::vector<SearchTermReportRow> rows = [] {
        const std::size_t count = std::getenv("VQ_BENCH_SMOKE") ? 2'000 : 100'000;
        const char* countries[] = {"us", "gb", "de", "fr", "jp", "ca", "au", "it", "es", "nl",
                                   "se", "no", "dk", "fi", "br", "mx", "kr", "in", "ch", "at"};
        std::vector<SearchTermReportRow> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            SearchTermReportRow row;
            row.campaign_id = i % 7;
            row.country = countries[i % 20];
            const std::size_t term = (i / 20) % 2'000;
            row.term = (term % 2 ? "Photo  Editor " : "photo editor ") + std::to_string(term);
            if (i % 3 == 0) {
                row.keyword =
                    (i % 2 ? "Photo Editor " : "photo editor ") + std::to_string(term % 5);
                row.match_type = i % 2 ? "EXACT" : "BROAD";
            }
            row.source = i % 97 == 0 ? "LOW_VOLUME" : "AUTO";
            row.impressions = (i * 37) % 1'000;
            row.taps = (i * 13) % 50;
            row.tap_installs = (i * 7) % 10;
            if (i % 4 == 0) row.total_installs = (i * 11) % 12;
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

void BM_AggregateSearchTermRows(benchmark::State& state) {
    const auto& rows = report_rows();
    std::size_t stats = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = rows;
        state.ResumeTiming();
        auto merged = vorlaquin::engine::aggregate_search_terms(std::move(copy));
        stats = merged.size();
        benchmark::DoNotOptimize(merged);
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["stats"] = static_cast<double>(stats);
}
BENCHMARK(BM_AggregateSearchTermRows)->Unit(benchmark::kMillisecond);

}  // namespace
