// The actions view over 50 own apps (20 listing keywords in 2 markets each, two weeks of stored
// searches with the app between ranks 11 and 20, so the rank rules fire) with the next-actions
// memo cold (every app gathered and evaluated again) and warm (one fingerprint read per app), and
// the change-impact view of one app with 50 recorded changes over 200 days of checks.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/actions/actions_view.hpp"
#include "vorlaquin/engine/actions/change_impact.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace {

using namespace vorlaquin;

class QuietActionsLog final : public LogSink {
  public:
    bool enabled(LogLevel, std::string_view) const override { return false; }
    void write(const LogEvent&) override {}
};
const auto quiet = set_log_sink(std::make_shared<QuietActionsLog>());

bool smoke() { return std::getenv("VQ_BENCH_SMOKE") != nullptr; }

const Day kBenchToday = Day(std::chrono::year{2025} / 3 / 20);

struct AppShape {
    int apps;
    int keywords;
    int days;
    int changes;
};

void fill_app(storage::Connection& conn, int n, const AppShape& shape) {
    auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine,
                                        "App " + std::to_string(n), "us");
    row.store_app_id = "me" + std::to_string(n);
    const auto id = storage::insert_project(conn, row, day_start(kBenchToday))->id;
    (void)storage::replace_project_markets(conn, id, {"us", "de"});
    for (int k = 0; k < shape.keywords; ++k) {
        const std::string label = "app" + std::to_string(n) + " phrase " + std::to_string(k);
        const auto kw = storage::insert_keyword(conn, id, label, storage::KeywordSource::manual,
                                                storage::Section::listing, day_start(kBenchToday));
        for (const char* country : {"us", "de"}) {
            (void)storage::upsert_term(conn, kw->id, country, label, storage::TermSource::verbatim,
                                       day_start(kBenchToday));
            for (int d = 0; d < shape.days; ++d) {
                std::vector<std::string> ids;
                const int rank = 11 + (k + d) % 10;
                for (int i = 1; i <= 25; ++i) {
                    ids.push_back(i == rank ? *row.store_app_id : "rival" + std::to_string(i));
                }
                const Day day = kBenchToday - std::chrono::days(d);
                (void)storage::upsert_snapshot(conn, Store::apple, country, label, day, ids, {},
                                               static_cast<std::uint8_t>(30 + k % 50), 40,
                                               day_start(day));
            }
        }
    }
    for (int c = 0; c < shape.changes; ++c) {
        storage::NewChangeEvent event;
        event.kind = storage::ChangeKind::manual;
        event.day = kBenchToday - std::chrono::days(2 + c * 4);
        event.label = "Change " + std::to_string(c);
        (void)storage::insert_change_event(conn, id, event, day_start(kBenchToday));
    }
}

std::shared_ptr<engine::Engine> bench_engine(const AppShape& shape) {
    auto conn = storage::Connection::open_memory();
    auto handle = storage::open_and_migrate(std::move(*conn), std::nullopt);
    if (!handle) throw std::runtime_error(handle.error().message());
    {
        auto guard = handle->writer->lock();
        storage::Connection& c = **guard;
        (void)c.execute_batch("BEGIN");
        for (int n = 0; n < shape.apps; ++n) fill_app(c, n, shape);
        (void)c.execute_batch("COMMIT");
    }
    engine::EngineConfig config;
    config.db = *handle;
    config.clock_override =
        std::make_shared<ManualClock>(day_start(kBenchToday) + std::chrono::hours(12));
    config.utc_offset_override = 0;
    auto built = engine::new_engine(std::move(config));
    if (!built) throw std::runtime_error(built.error().message);
    return std::move(*built);
}

AppShape actions_shape() {
    return smoke() ? AppShape{3, 3, 14, 2} : AppShape{50, 20, 14, 2};
}

void run_actions_view(benchmark::State& state, bool warm) {
    const auto engine = bench_engine(actions_shape());
    std::size_t items = 0;
    for (auto _ : state) {
        if (!warm) engine->action_input_cache.clear();
        auto view = engine::build_actions_view(*engine, std::nullopt);
        if (!view) {
            state.SkipWithError(view.error().message.c_str());
            return;
        }
        items = view->items.size();
        benchmark::DoNotOptimize(view);
    }
    state.counters["items"] = static_cast<double>(items);
}

void BM_ActionsViewColdMemo(benchmark::State& state) { run_actions_view(state, false); }
void BM_ActionsViewWarmMemo(benchmark::State& state) { run_actions_view(state, true); }
BENCHMARK(BM_ActionsViewColdMemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionsViewWarmMemo)->Unit(benchmark::kMillisecond);

void BM_ChangeImpactFiftyChanges(benchmark::State& state) {
    const auto engine = bench_engine(smoke() ? AppShape{1, 3, 30, 5} : AppShape{1, 50, 200, 50});
    std::size_t events = 0;
    for (auto _ : state) {
        auto view = engine::build_change_impact_view(*engine, "1", 14);
        if (!view) {
            state.SkipWithError(view.error().message.c_str());
            return;
        }
        events = view->events.size();
        benchmark::DoNotOptimize(view);
    }
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ChangeImpactFiftyChanges)->Unit(benchmark::kMillisecond);

}  // namespace
