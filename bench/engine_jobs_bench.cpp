// The job pump's claim and the job view over a queue of 200 jobs, and event fan-out to 4 receivers.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

std::shared_ptr<Engine> engine_with_queue(std::size_t jobs) {
    auto conn = storage::Connection::open_memory();
    auto db = storage::open_and_migrate(std::move(*conn), std::nullopt);
    EngineConfig config;
    config.db = *db;
    config.clock_override = std::make_shared<ManualClock>();
    auto engine = std::move(*new_engine(std::move(config)));
    (void)with_db(*engine, [&](storage::Connection& c) -> storage::StorageResult<int> {
        for (std::size_t i = 0; i < jobs; ++i) {
            auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine,
                                                "App " + std::to_string(i), "us");
            row.store_app_id = std::to_string(1000 + i);
            const auto project = VQ_TRY(storage::insert_project(c, row, UtcTime{}));
            VQ_TRY(storage::insert_job(
                c, {"check", project.id, i % 3 == 0, 0, R"({"task":"check"})", 5}, UtcTime{}));
        }
        return 0;
    });
    return engine;
}

void BM_ClaimNextJob(benchmark::State& state) {
    auto engine = engine_with_queue(200);
    for (auto _ : state) {
        auto claimed = claim_next_job(*engine);
        benchmark::DoNotOptimize(claimed);
        state.PauseTiming();
        // Put the claimed job back so every iteration claims from 200 queued rows.
        if (claimed && *claimed) {
            const auto id = (*claimed)->row.id;
            (void)with_db(*engine,
                          [&](storage::Connection& c) { return storage::requeue_job(c, id); });
            set_job_token(*engine, id, std::nullopt);
            engine->busy_projects.with([&](auto& busy) { return busy.clear(), 0; });
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClaimNextJob);

void BM_JobView(benchmark::State& state) {
    auto engine = engine_with_queue(200);
    auto rows =
        *with_db(*engine, [](storage::Connection& c) { return storage::list_active_jobs(c); });
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(job_view(*engine, rows[i++ % rows.size()]));
    }
}
BENCHMARK(BM_JobView);

void BM_EventFanOut(benchmark::State& state) {
    EventSender sender(kEventCapacity);
    std::vector<EventReceiver> receivers;
    for (int i = 0; i < 4; ++i) receivers.push_back(sender.subscribe());
    for (auto _ : state) {
        sender.send(StateChanged{std::vector<std::int64_t>{42}});
        for (auto& rx : receivers) benchmark::DoNotOptimize(rx.try_recv());
    }
}
BENCHMARK(BM_EventFanOut);

}  // namespace
