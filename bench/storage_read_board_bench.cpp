// The whole board of one project: 100 keywords tracked in 10 markets with 100 days of snapshots
// each (100,000 rows) and a current popularity reading per term, read with its keywords, metrics,
// 60 days of history and popularity as the board view asks for it; and its fingerprint.
#include <benchmark/benchmark.h>

#include "storage_board_fixture.hpp"
#include "vorlaquin/storage/board_read.hpp"

namespace {

using namespace vorlaquin::storage;
using vorlaquin::bench::BoardBenchDb;
using vorlaquin::bench::BoardShape;

const auto quiet = vorlaquin::set_log_sink(std::make_shared<vorlaquin::bench::QuietLog>());

const BoardShape shape =
    vorlaquin::bench::bench_shape(BoardShape{.keywords = 100, .markets = 10, .days = 100});

BoardBenchDb& bench_db() {
    static BoardBenchDb db("vorlaquin-read-board-bench", shape,
                           vorlaquin::bench::board_popularity_sql);
    return db;
}

void BM_ReadBoard(benchmark::State& state) {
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
BENCHMARK(BM_ReadBoard)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BoardFingerprint(benchmark::State& state) {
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
BENCHMARK(BM_BoardFingerprint)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
