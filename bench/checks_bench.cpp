// Rank check building blocks: 1,000 search snapshots answered from today's stored rows (the
// per-search lock, the reuse read and the unsure flag, no store request), and the check estimate of
// a project with 500 phrases in 10 markets.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stop_token>

#include "vorlaquin/engine/checks/check_estimate.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

const char* const kMarkets[] = {"us", "gb", "de", "fr", "it", "es", "ca", "au", "jp", "br"};

bool smoke() {
    return std::getenv("VQ_BENCH_SMOKE") != nullptr;
}

std::shared_ptr<Engine> bench_engine() {
    auto conn = storage::Connection::open_memory();
    auto db = storage::open_and_migrate(std::move(*conn), std::nullopt);
    EngineConfig config;
    config.db = *db;
    config.clock_override = std::make_shared<ManualClock>();
    config.utc_offset_override = 0;
    return std::move(*new_engine(std::move(config)));
}

std::string phrase_of(std::size_t i) {
    return "phrase " + std::to_string(i);
}

// Today's rows of `count` searches in the US App Store.
void store_searches(Engine& engine, std::size_t count) {
    const Day today = local_today(engine);
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(std::to_string(1000 + i));
    const std::vector<AppSummary> top;
    (void)with_db(engine, [&](storage::Connection& conn) -> storage::StorageResult<int> {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string phrase = phrase_of(i);
            VQ_TRY(storage::save_serp_snapshot(
                conn, {Store::apple, "us", phrase, today, &ids, &top, engine.clock().now()},
                std::nullopt, false));
        }
        return 0;
    });
}

void BM_ReusedSnapshots(benchmark::State& state) {
    const std::size_t searches = smoke() ? 20 : 1000;
    auto engine = bench_engine();
    store_searches(*engine, searches);
    std::stop_source stop;
    const JobContext ctx(*engine, std::nullopt, stop.get_token());
    for (auto _ : state) {
        for (std::size_t i = 0; i < searches; ++i) {
            auto outcome = take_serp_snapshot(*engine, ctx, Store::apple, "US", phrase_of(i), {},
                                              std::nullopt, std::nullopt);
            if (!outcome || !outcome->reused) state.SkipWithError("a search was not reused");
            benchmark::DoNotOptimize(outcome);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(searches));
}
BENCHMARK(BM_ReusedSnapshots)->Unit(benchmark::kMillisecond);

void BM_CheckEstimate(benchmark::State& state) {
    const std::size_t phrases = smoke() ? 10 : 500;
    auto engine = bench_engine();
    // 500 phrases spread over 10 markets, a tenth of them searched today.
    const auto project =
        *with_db(*engine, [&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row =
                storage::new_project_row(Store::apple, storage::ProjectKind::mine, "Bench", "us");
            row.store_app_id = "100";
            const auto id = VQ_TRY(storage::insert_project(conn, row, UtcTime{})).id;
            VQ_TRY(storage::replace_project_markets(
                conn, id, std::vector<std::string>(std::begin(kMarkets), std::end(kMarkets))));
            for (std::size_t i = 0; i < phrases; ++i) {
                const auto keyword =
                    VQ_TRY(storage::insert_keyword(conn, id, phrase_of(i),
                                                   storage::KeywordSource::manual,
                                                   storage::Section::idea, UtcTime{}))
                        .id;
                VQ_TRY(storage::upsert_term(conn, keyword, kMarkets[i % 10], phrase_of(i),
                                            storage::TermSource::manual, UtcTime{}));
            }
            return id;
        });
    store_searches(*engine, phrases / 10);
    for (auto _ : state) {
        auto estimate = estimate_check(*engine, std::to_string(project), std::nullopt, false);
        if (!estimate || estimate->phrases != phrases) state.SkipWithError("estimate failed");
        benchmark::DoNotOptimize(estimate);
    }
}
BENCHMARK(BM_CheckEstimate)->Unit(benchmark::kMillisecond);

}  // namespace
