// App Store Connect bulk reads held in memory: summing one analytics report segment of 64 MiB
// (plain and gzip-compressed) into daily rows, and loading one product's cached price ladders for
// 175 territories. The quick run of the test suite (VQ_BENCH_SMOKE set) uses 1 MiB and 20 points
// per territory.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "vorlaquin/console-apple/analytics.hpp"
#include "vorlaquin/console-apple/pricing.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::console_apple;

bool smoke() {
    return std::getenv("VQ_BENCH_SMOKE") != nullptr;
}

// An engagement table of about `bytes` bytes: 90 days x 5 sources x 175 territories, repeated.
std::string segment_table(std::size_t bytes) {
    static const char* kSources[] = {"App Store Search", "App Store Browse", "Web Referrer",
                                     "App Referrer", "Unavailable"};
    std::string text = "Date\tApp Name\tSource Type\tTerritory\tEvent\tCounts\n";
    std::size_t row = 0;
    while (text.size() < bytes) {
        const int day = 1 + static_cast<int>(row % 28);
        const std::string territory = {static_cast<char>('A' + row / 5 % 26),
                                       static_cast<char>('A' + row / 130 % 7)};
        text += "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "\tMy App\t" +
                kSources[row % 5] + "\t" + territory + "\t" +
                (row % 2 ? "Impression" : "Page view") + "\t" + std::to_string(row % 977) + "\n";
        ++row;
    }
    return text;
}

std::string gzip_bytes(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size())) + 32;
    std::string out(size, '\0');
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void sum_segment(benchmark::State& state, const std::string& body) {
    for (auto _ : state) {
        auto text = decode_segment(body);
        if (!text) {
            state.SkipWithError("decode failed");
            return;
        }
        AnalyticsTotals totals;
        add_segment_rows(totals, *text, ReportCategory::Engagement);
        benchmark::DoNotOptimize(totals);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_SumPlainSegment(benchmark::State& state) {
    static const std::string body = segment_table(smoke() ? 1u << 20 : kMaxSegmentBytes);
    sum_segment(state, body);
}
BENCHMARK(BM_SumPlainSegment)->Unit(benchmark::kMillisecond);

void BM_SumGzipSegment(benchmark::State& state) {
    static const std::string body =
        gzip_bytes(segment_table(smoke() ? 1u << 20 : kMaxSegmentBytes));
    sum_segment(state, body);
}
BENCHMARK(BM_SumGzipSegment)->Unit(benchmark::kMillisecond);

void BM_LoadLadders175Territories(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vq-ladder-bench-" + std::to_string(::getpid()));
    PricingLadderCache cache(folder);
    PriceLadders ladders;
    const int points = smoke() ? 20 : 800;
    for (int t = 0; t < 175; ++t) {
        auto& ladder = ladders["T" + std::to_string(1000 + t)];
        for (int p = 0; p < points; ++p) {
            ladder.push_back(
                {"eyJzIjoiNjQ0NzA4MTAxNyIsInQiOiJVU0EiLCJwIjoiMTAwMDEifQ" + std::to_string(p),
                 0.99 + p});
        }
    }
    cache.save_ladders(ProductKind::InAppPurchase, "6447081017", 1'750'000'000, ladders);
    for (auto _ : state) {
        auto loaded =
            cache.load_ladders(ProductKind::InAppPurchase, "6447081017", 1'750'000'001, 175);
        if (!loaded) {
            state.SkipWithError("cache miss");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadLadders175Territories)->Unit(benchmark::kMillisecond);

}  // namespace
