// The board on a large history: 500 keywords tracked in 10 markets with 400 days of snapshots each
// (2 million rows, with one-app top lists to keep the file near a gigabyte) and a popularity
// reading per term. The metric read for one project as one
// shard and as four shards on pooled read-only connections; the whole board as the board view asks
// for it (60 days of history); its fingerprint. The time the fixture took to build is printed
// first.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "storage_board_fixture.hpp"
#include "vorlaquin/storage/board.hpp"
#include "vorlaquin/storage/board_read.hpp"

namespace {

using namespace vorlaquin::storage;
using vorlaquin::bench::BoardBenchDb;
using vorlaquin::bench::BoardShape;

const auto quiet = vorlaquin::set_log_sink(std::make_shared<vorlaquin::bench::QuietLog>());

const BoardShape shape = vorlaquin::bench::bench_shape(
    BoardShape{.keywords = 500, .markets = 10, .days = 400, .top_apps = 1});

BoardBenchDb& bench_db() {
    static BoardBenchDb db("vorlaquin-board-bench", shape, vorlaquin::bench::board_popularity_sql);
    return db;
}

void BM_BoardFixture(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bench_db().handle());
    state.counters["fill_s"] = bench_db().fill_seconds();
    std::fprintf(stderr, "board fixture: %d keywords x %d markets x %d days filled in %.1f s\n",
                 shape.keywords, shape.markets, shape.days, bench_db().fill_seconds());
}
BENCHMARK(BM_BoardFixture)->Iterations(1);

void BM_BoardMetrics(benchmark::State& state) {
    const auto& handle = bench_db().handle();
    const BoardWindow window{.as_of = shape.last_day(), .history_days = 30, .compare_days = 7};
    for (auto _ : state) {
        auto board = read_board_metrics_sharded(handle, 1, window, state.range(0));
        if (!board) {
            state.SkipWithError(board.error().message().c_str());
            break;
        }
        if (board->metrics.size() != static_cast<std::size_t>(shape.keywords * shape.markets)) {
            state.SkipWithError("unexpected row count");
            break;
        }
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_BoardMetrics)
    ->ArgName("shards")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReadBoardLarge(benchmark::State& state) {
    Connection conn = *open_reader(*bench_db().handle().reader_path);
    const BoardWindow window{.as_of = shape.last_day(), .history_days = 60, .compare_days = 6};
    for (auto _ : state) {
        auto board = read_board(conn, 1, window);
        if (!board) {
            state.SkipWithError(board.error().message().c_str());
            break;
        }
        if (board->size() != static_cast<std::size_t>(shape.keywords)) {
            state.SkipWithError("unexpected keyword count");
            break;
        }
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_ReadBoardLarge)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BoardFingerprintLarge(benchmark::State& state) {
    Connection conn = *open_reader(*bench_db().handle().reader_path);
    for (auto _ : state) {
        auto fingerprint = read_board_fingerprint(conn, 1);
        if (!fingerprint) {
            state.SkipWithError(fingerprint.error().message().c_str());
            break;
        }
        benchmark::DoNotOptimize(fingerprint);
    }
}
BENCHMARK(BM_BoardFingerprintLarge)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
