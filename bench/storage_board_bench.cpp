// The board metric read on a large history: 500 keywords tracked in 10 markets with 400 days of
// snapshots each (2 million rows), read for one project as one shard and as four shards on pooled
// read-only connections.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/board.hpp"
#include "vorlaquin/storage/db.hpp"

namespace {

using namespace vorlaquin::storage;
namespace fs = std::filesystem;

// Keeps the migration events out of the benchmark output.
class Quiet final : public vorlaquin::LogSink {
  public:
    bool enabled(vorlaquin::LogLevel, std::string_view) const override { return false; }
    void write(const vorlaquin::LogEvent&) override {}
};
const auto quiet = vorlaquin::set_log_sink(std::make_shared<Quiet>());

constexpr int keywords = 500;
constexpr int markets = 10;
constexpr int days = 400;
constexpr const char* first_day = "2024-01-01";

// A result list of ten apps (the project's own app at rank 4) and a top list of about 3 KB, so the
// metric columns sit behind overflow pages as they do in real rows.
constexpr std::string_view fill_sql = R"sql(
INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, updated_at)
VALUES (1, 'apple', 'me', 'mine', 'Bench', 'us', 0, 0);
INSERT INTO project_markets (project_id, country, position) VALUES (1, 'us', 0), (1, 'gb', 1),
    (1, 'de', 2), (1, 'fr', 3), (1, 'it', 4), (1, 'es', 5), (1, 'jp', 6), (1, 'br', 7),
    (1, 'ca', 8), (1, 'au', 9);
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?keywords)
INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at)
SELECT k, 1, 'phrase ' || k, 'manual', 'listing', 0, 0 FROM n;
INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at)
SELECT k.id, m.country, k.label, 'verbatim', 0, 0 FROM keywords k, project_markets m;
WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < ?days - 1),
app(a) AS (SELECT '{"store":"apple","id":"000000000","name":"Some App Name","subtitle":"' ||
    printf('%.200c', 'x') || '","developer":"Dev","icon_url":"https://example.com/icon.png",' ||
    '"store_url":"https://example.com/app","genre":"Photo","rating_count":1234,"rating":4.5,' ||
    '"installs":null}')
INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, difficulty,
                            checked_at)
SELECT 'apple', t.country, t.phrase, date(?first_day, '+' || d.n || ' days'),
       '["a1","a2","a3","me","a5","a6","a7","a8","a9","a10"]',
       '[' || (SELECT group_concat(a, ',') FROM app, (SELECT 1 UNION ALL SELECT 2 UNION ALL
           SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7
           UNION ALL SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10)) || ']',
       (t.id + d.n) % 101, (t.id * 7 + d.n) % 101, d.n
FROM terms t, d;
)sql";

std::string with_numbers(std::string sql) {
    auto replace = [&](std::string_view key, const std::string& value) {
        for (std::size_t at; (at = sql.find(key)) != std::string::npos;) {
            sql.replace(at, key.size(), value);
        }
    };
    replace("?keywords", std::to_string(keywords));
    replace("?days", std::to_string(days));
    replace("?first_day", std::string("'") + first_day + "'");
    return sql;
}

struct BenchDb {
    fs::path dir =
        fs::temp_directory_path() / ("vorlaquin-board-bench-" + std::to_string(::getpid()));
    std::optional<DbHandle> handle;

    BenchDb() {
        fs::create_directories(dir);
        const auto path = dir / "vorlaquin.db";
        auto opened = Connection::open(path).and_then(
            [&](Connection conn) { return open_and_migrate(std::move(conn), path); });
        if (!opened) fail(opened.error().message());
        handle.emplace(std::move(*opened));
        const auto filled = [&] {
            auto writer = *handle->writer->lock();
            return writer->execute_batch("BEGIN;" + with_numbers(std::string(fill_sql)) +
                                         "COMMIT; ANALYZE;");
        }();
        if (!filled) fail(filled.error().message());
    }
    [[noreturn]] void fail(const std::string& message) {
        handle.reset();
        fs::remove_all(dir);
        throw std::runtime_error(message);
    }
    ~BenchDb() {
        handle.reset();
        fs::remove_all(dir);
    }
};

BenchDb& bench_db() {
    static BenchDb db;
    return db;
}

void BM_BoardMetrics(benchmark::State& state) {
    const auto& handle = *bench_db().handle;
    const auto as_of = *vorlaquin::parse_day(first_day) + std::chrono::days{days - 1};
    const BoardWindow window{.as_of = as_of, .history_days = 30, .compare_days = 7};
    for (auto _ : state) {
        auto board = read_board_metrics_sharded(handle, 1, window, state.range(0));
        if (!board) {
            state.SkipWithError(board.error().message().c_str());
            break;
        }
        if (board->metrics.size() != static_cast<std::size_t>(keywords * markets)) {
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
