// The overview dashboard over 50 apps with 200 tracked phrases each and 90 days of stored
// searches: with the phrase-data cache cold (every board read again) and warm (one fingerprint
// read per app; the measures, trends and scores are computed every call).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace {

using namespace vorlaquin;

class QuietDashboardLog final : public LogSink {
  public:
    bool enabled(LogLevel, std::string_view) const override { return false; }
    void write(const LogEvent&) override {}
};
const auto quiet = set_log_sink(std::make_shared<QuietDashboardLog>());

const Day kDashboardToday = Day(std::chrono::year{2025} / 3 / 20);

struct DashboardShape {
    int apps;
    int phrases;
    int days;
};

DashboardShape dashboard_shape() {
    return std::getenv("VQ_BENCH_SMOKE") != nullptr ? DashboardShape{3, 5, 10}
                                                    : DashboardShape{50, 200, 90};
}

void fill_dashboard_app(storage::Connection& conn, int n, const DashboardShape& shape) {
    const UtcTime at = day_start(kDashboardToday);
    auto row =
        storage::new_project_row(n % 2 ? Store::google : Store::apple, storage::ProjectKind::mine,
                                 "App " + std::to_string(n), "us");
    row.store_app_id = "me" + std::to_string(n);
    const auto id = storage::insert_project(conn, row, at)->id;
    (void)storage::replace_project_markets(conn, id, {"us"});
    for (int k = 0; k < shape.phrases; ++k) {
        const std::string label = "app" + std::to_string(n) + " phrase " + std::to_string(k);
        const auto section = k % 4 ? storage::Section::listing : storage::Section::idea;
        const auto kw =
            storage::insert_keyword(conn, id, label, storage::KeywordSource::manual, section, at);
        (void)storage::upsert_term(conn, kw->id, "us", label, storage::TermSource::verbatim, at);
        for (int d = 0; d < shape.days; ++d) {
            std::vector<std::string> ids;
            const int rank = 1 + (k * 7 + d) % 30;
            for (int i = 1; i <= 25; ++i) {
                ids.push_back(i == rank ? *row.store_app_id : "rival" + std::to_string(i));
            }
            const Day day = kDashboardToday - std::chrono::days(d);
            (void)storage::upsert_snapshot(conn, row.store, "us", label, day, ids, {},
                                           static_cast<std::uint8_t>(10 + k % 80), 40,
                                           day_start(day));
        }
    }
}

std::shared_ptr<engine::Engine> dashboard_engine() {
    const auto shape = dashboard_shape();
    auto conn = storage::Connection::open_memory();
    auto handle = storage::open_and_migrate(std::move(*conn), std::nullopt);
    if (!handle) throw std::runtime_error(handle.error().message());
    {
        auto guard = handle->writer->lock();
        storage::Connection& c = **guard;
        (void)c.execute_batch("BEGIN");
        for (int n = 0; n < shape.apps; ++n) fill_dashboard_app(c, n, shape);
        (void)c.execute_batch("COMMIT");
    }
    engine::EngineConfig config;
    config.db = *handle;
    config.clock_override =
        std::make_shared<ManualClock>(day_start(kDashboardToday) + std::chrono::hours(12));
    config.utc_offset_override = 0;
    auto built = engine::new_engine(std::move(config));
    if (!built) throw std::runtime_error(built.error().message);
    return std::move(*built);
}

void run_dashboard(benchmark::State& state, bool warm) {
    static const auto engine = dashboard_engine();
    std::size_t apps = 0;
    engine->overview_cache.clear();
    for (auto _ : state) {
        if (!warm) engine->overview_cache.clear();
        auto view = engine::build_dashboard_view(*engine);
        if (!view) {
            state.SkipWithError(view.error().message.c_str());
            return;
        }
        apps = view->apps.size();
        benchmark::DoNotOptimize(view);
    }
    state.counters["apps"] = static_cast<double>(apps);
}

void BM_DashboardColdCache(benchmark::State& state) {
    run_dashboard(state, false);
}
void BM_DashboardWarmCache(benchmark::State& state) {
    run_dashboard(state, true);
}
BENCHMARK(BM_DashboardColdCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
