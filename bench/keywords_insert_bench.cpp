// The keyword batch insert: 1,000 labels (half new) into a project that tracks 1,000, and the
// don't-target filter over 1,000 phrases with 200 avoided ones.
#include <benchmark/benchmark.h>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

constexpr std::size_t kTracked = 1000;

std::shared_ptr<Engine> engine_tracking(std::int64_t& project_id) {
    auto conn = storage::Connection::open_memory();
    auto db = storage::open_and_migrate(std::move(*conn), std::nullopt);
    EngineConfig config;
    config.db = *db;
    config.clock_override = std::make_shared<ManualClock>();
    auto engine = std::move(*new_engine(std::move(config)));
    project_id = *with_db(*engine, [&](storage::Connection& c) -> storage::StorageResult<std::int64_t> {
        auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine, "Snap", "us");
        row.store_app_id = "1";
        const auto project = VQ_TRY(storage::insert_project(c, row, UtcTime{}));
        for (std::size_t i = 0; i < kTracked; ++i) {
            VQ_TRY(storage::insert_keyword(c, project.id, "tracked phrase " + std::to_string(i),
                                           storage::KeywordSource::manual, storage::Section::idea,
                                           UtcTime{}));
        }
        return project.id;
    });
    return engine;
}

void BM_InsertKeywords(benchmark::State& state) {
    std::int64_t project = 0;
    auto engine = engine_tracking(project);
    std::vector<NewKeyword> batch;
    for (std::size_t i = 0; i < 1000; ++i) {
        // Every other label is tracked already (in other letter case).
        const std::string label = i % 2 == 0 ? "Tracked Phrase " + std::to_string(i)
                                             : "new phrase " + std::to_string(i);
        batch.push_back({label, storage::Section::idea, storage::KeywordSource::ai});
    }
    for (auto _ : state) {
        auto ids = insert_keywords(*engine, project, batch);
        benchmark::DoNotOptimize(ids);
        state.PauseTiming();
        (void)with_db(*engine, [&](storage::Connection& c) {
            return c.execute_batch("DELETE FROM keywords WHERE label LIKE 'new phrase %'");
        });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertKeywords)->Unit(benchmark::kMillisecond);

void BM_DropAvoidedPhrases(benchmark::State& state) {
    std::vector<std::string> phrases;
    std::vector<std::string> avoided;
    for (std::size_t i = 0; i < 1000; ++i) phrases.push_back("photo filters " + std::to_string(i));
    for (std::size_t i = 0; i < 200; ++i) avoided.push_back("Photo Filter " + std::to_string(i * 5));
    for (auto _ : state) {
        auto kept = drop_avoided_phrases(phrases, avoided);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_DropAvoidedPhrases)->Unit(benchmark::kMillisecond);

}  // namespace
