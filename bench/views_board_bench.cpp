// The keyword board view of one project: 500 keywords tracked in 10 markets with 60 days of
// stored searches each (300,000 rows), with a current Apple Ads reading per term, built end to end
// (reads, cells, summaries, competitors, coverage) as the window and the agents ask for it; the
// whole `get_board` answer with its JSON text; and the storage read alone on the same data, which
// the answer should exceed by at most a fifth.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "storage_board_fixture.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/ipc/router.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/storage/board_read.hpp"

namespace {

using vorlaquin::bench::BoardBenchDb;
using vorlaquin::bench::BoardShape;

const auto quiet = vorlaquin::set_log_sink(std::make_shared<vorlaquin::bench::QuietLog>());

const BoardShape shape =
    vorlaquin::bench::bench_shape(BoardShape{.keywords = 500, .markets = 10, .days = 60});

constexpr std::string_view board_popularity_sql = R"sql(
INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at)
SELECT 'apple', t.country, t.phrase, 'apple_ads', t.id % 101, t.id % 101, 1 FROM terms t;
)sql";

BoardBenchDb& board_bench_db() {
    static BoardBenchDb db("vorlaquin-board-view-bench", shape, board_popularity_sql);
    return db;
}

std::shared_ptr<vorlaquin::engine::Engine> board_bench_engine() {
    using namespace vorlaquin;
    engine::EngineConfig config;
    config.db = board_bench_db().handle();
    config.clock_override = std::make_shared<ManualClock>(day_start(shape.last_day()) +
                                                          std::chrono::hours(12));
    config.utc_offset_override = 0;
    auto built = engine::new_engine(std::move(config));
    if (!built) throw std::runtime_error(built.error().message);
    return std::move(*built);
}

void BM_BoardView(benchmark::State& state) {
    const auto engine = board_bench_engine();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto board = vorlaquin::engine::board_view(*engine, "1");
        if (!board) {
            state.SkipWithError(board.error().message.c_str());
            return;
        }
        rows = board->sections[0].rows.size();
        benchmark::DoNotOptimize(board);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BoardView)->Unit(benchmark::kMillisecond);

void BM_GetBoardAnswer(benchmark::State& state) {
    const auto engine = board_bench_engine();
    auto closure = vorlaquin::engine::ipc::make_query_closure(
        "get_board", nlohmann::json{{"projectId", "1"}});
    if (!closure || !*closure) {
        state.SkipWithError("get_board has no closure");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto answer = (**closure)(*engine);
        if (!answer) {
            state.SkipWithError(answer.error().message.c_str());
            return;
        }
        bytes = answer->dump().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GetBoardAnswer)->Unit(benchmark::kMillisecond);

// The storage read the view starts with: 60 days of history, comparison 6 days back.
void BM_ReadBoardOfView(benchmark::State& state) {
    using namespace vorlaquin::storage;
    Connection conn = *open_reader(*board_bench_db().handle().reader_path);
    const BoardWindow window{.as_of = shape.last_day(), .history_days = 60, .compare_days = 6};
    for (auto _ : state) {
        auto board = read_board(conn, 1, window);
        if (!board) {
            state.SkipWithError(board.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_ReadBoardOfView)->Unit(benchmark::kMillisecond);

}  // namespace
