// The board metric read on a large history: 500 keywords tracked in 10 markets with 400 days of
// snapshots each (2 million rows), read for one project as one shard and as four shards on pooled
// read-only connections.
#include <benchmark/benchmark.h>

#include "storage_board_fixture.hpp"
#include "vorlaquin/storage/board.hpp"

namespace {

using namespace vorlaquin::storage;
using vorlaquin::bench::BoardBenchDb;
using vorlaquin::bench::BoardShape;

const auto quiet = vorlaquin::set_log_sink(std::make_shared<vorlaquin::bench::QuietLog>());

const BoardShape shape =
    vorlaquin::bench::bench_shape(BoardShape{.keywords = 500, .markets = 10, .days = 400});

BoardBenchDb& bench_db() {
    static BoardBenchDb db("vorlaquin-board-bench", shape);
    return db;
}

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

}  // namespace
