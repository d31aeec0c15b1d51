// Storage speed: opening and migrating a new database file, and picking the next job from a queue.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/jobs.hpp"

namespace {

using namespace vorlaquin::storage;
namespace fs = std::filesystem;

fs::path bench_dir() {
    auto dir = fs::temp_directory_path() / ("vorlaquin-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Keeps the migration events out of the benchmark output.
class Quiet final : public vorlaquin::LogSink {
  public:
    bool enabled(vorlaquin::LogLevel, std::string_view) const override { return false; }
    void write(const vorlaquin::LogEvent&) override {}
};
const auto quiet = vorlaquin::set_log_sink(std::make_shared<Quiet>());

void remove_db(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
}

void BM_OpenAndMigrateNewFile(benchmark::State& state) {
    const auto dir = bench_dir();
    const auto path = dir / "vorlaquin.db";
    for (auto _ : state) {
        state.PauseTiming();
        remove_db(path);
        state.ResumeTiming();
        auto handle = Connection::open(path).and_then(
            [&](Connection conn) { return open_and_migrate(std::move(conn), path); });
        if (!handle) state.SkipWithError(handle.error().message().c_str());
        benchmark::DoNotOptimize(handle);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenAndMigrateNewFile)->Unit(benchmark::kMillisecond);

void BM_PickNextJobAmongThousandQueued(benchmark::State& state) {
    auto handle = open_and_migrate(std::move(*Connection::open_memory()), std::nullopt);
    auto writer = *handle->writer->lock();
    Connection& conn = *writer;
    const auto t0 = vorlaquin::UtcTime{std::chrono::milliseconds{1'700'000'000'000}};
    for (int i = 0; i < 1000; ++i) {
        NewJob job{"check", std::nullopt, i % 97 == 0,
                   i % 5,   std::nullopt, static_cast<std::uint32_t>(i % 13)};
        (void)insert_job(conn, job, t0 + std::chrono::milliseconds(i));
    }
    for (auto _ : state) {
        auto active = list_active_jobs(conn);
        if (!active || active->empty()) state.SkipWithError("no queued job");
        benchmark::DoNotOptimize(active->front().id);
    }
}
BENCHMARK(BM_PickNextJobAmongThousandQueued)->Unit(benchmark::kMicrosecond);

}  // namespace
