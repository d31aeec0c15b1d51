// Reading Google Play answers: parse_batchexecute over a details RPC answer of ten records, and
// collect_data_blocks plus the search and details readers over a 1 MB search page and a 1.2 MB
// details page, all generated in the shapes the store sends (store_google_pages.hpp).
// store_google_versus times the same readers on the same answers beside the Node peer.
#include <benchmark/benchmark.h>

#include <string>

#include "store_google_pages.hpp"
#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/page_data.hpp"

namespace {

using namespace vorlaquin::store_google;
namespace pages = vorlaquin::bench_pages;

void BM_ParseBatchexecute(benchmark::State& state) {
    const std::string answer = pages::details_answer();
    for (auto _ : state) {
        auto envelopes = parse_batchexecute(answer);
        benchmark::DoNotOptimize(envelopes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ParseBatchexecute);

// The same with every payload's tree built, as a caller reading each record pays.
void BM_ParseBatchexecutePayloadTrees(benchmark::State& state) {
    const std::string answer = pages::details_answer();
    for (auto _ : state) {
        auto envelopes = parse_batchexecute(answer);
        for (const auto& envelope : *envelopes) benchmark::DoNotOptimize(envelope.payload.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ParseBatchexecutePayloadTrees);

void BM_CollectDataBlocks1MB(benchmark::State& state) {
    const std::string page = pages::search_page();
    for (auto _ : state) {
        auto blocks = collect_data_blocks(page, "search");
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CollectDataBlocks1MB);

void BM_ParseSearchPage1MB(benchmark::State& state) {
    const std::string page = pages::search_page();
    for (auto _ : state) {
        auto apps = parse_search_page(page);
        benchmark::DoNotOptimize(apps);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseSearchPage1MB);

void BM_CollectDataBlocksDetailsPage(benchmark::State& state) {
    const std::string page = pages::details_page();
    for (auto _ : state) {
        auto blocks = collect_data_blocks(page, "details");
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CollectDataBlocksDetailsPage);

void BM_ParseDetailsPage(benchmark::State& state) {
    const std::string page = pages::details_page();
    for (auto _ : state) {
        auto details = parse_details_page(page, "com.example.app1");
        benchmark::DoNotOptimize(details);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseDetailsPage);

}  // namespace
