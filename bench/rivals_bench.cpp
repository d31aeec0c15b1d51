// Competitor ranking of a project with 500 keywords in one market (each keyword's newest page with
// 50 results drawn from a pool of 2,000 apps), the title highlighting of one keyword detail
// (50 results, title and subtitle each), and the keyword detail view of one phrase with 400 days
// of stored searches of 50 results each.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "storage_board_fixture.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/engine/views/term.hpp"
#include "vorlaquin/rules/highlight.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

bool smoke() {
    return std::getenv("VQ_BENCH_SMOKE") != nullptr;
}

AppSummary bench_app(std::size_t n) {
    AppSummary a;
    a.id = std::to_string(100000 + n);
    a.name = "Photo Editor " + std::to_string(n);
    a.subtitle = "Edit photos and videos";
    a.icon_url = "https://is1-ssl.mzstatic.com/image/thumb/" + std::to_string(n) + ".png";
    a.store_url = "https://apps.apple.com/us/app/id" + a.id;
    a.rating_count = n * 37 % 10000;
    return a;
}

void BM_RankCompetitors(benchmark::State& state) {
    const std::size_t keywords = smoke() ? 20 : 500;
    storage::ProjectRow project;
    project.id = 1;
    project.store_app_id = "100007";
    project.main_country = "us";
    LatestSerps results;
    CompetitorTermFilter filter;
    for (std::size_t k = 0; k < keywords; ++k) {
        storage::SerpSnapshot page;
        page.country = "us";
        page.phrase = "phrase " + std::to_string(k);
        page.volume = static_cast<std::uint8_t>(k % 90);
        for (std::size_t i = 0; i < 50; ++i) {
            const AppSummary app = bench_app((k * 7 + i * 13) % 2000);
            page.result_ids.push_back(app.id);
            page.top.push_back(app);
        }
        results[{static_cast<std::int64_t>(k), "us"}] = std::move(page);
        filter[static_cast<std::int64_t>(k)] = k % 3 == 0;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(rank_competitors(project, "us", filter, results));
    }
}
BENCHMARK(BM_RankCompetitors)->Unit(benchmark::kMillisecond);

void BM_HighlightKeywordDetail(benchmark::State& state) {
    std::vector<AppSummary> apps;
    for (std::size_t i = 0; i < 50; ++i) apps.push_back(bench_app(i));
    for (auto _ : state) {
        for (const auto& app : apps) {
            benchmark::DoNotOptimize(
                rules::highlight_matches(rules::MatchField::title, app.name, "photo editors"));
            benchmark::DoNotOptimize(
                rules::highlight_matches(rules::MatchField::subtitle, app.subtitle, "photo editors"));
        }
    }
}
BENCHMARK(BM_HighlightKeywordDetail)->Unit(benchmark::kMicrosecond);

const auto rivals_quiet = set_log_sink(std::make_shared<bench::QuietLog>());

// One keyword in two markets, 400 days of searches each (a smaller history in the quick run).
const bench::BoardShape rivals_term_shape = [] {
    bench::BoardShape shape{.keywords = 1, .markets = 2, .days = 400, .top_apps = 50};
    if (smoke()) shape.days = 20;
    return shape;
}();

void BM_TermView(benchmark::State& state) {
    static bench::BoardBenchDb db("vorlaquin-term-view-bench", rivals_term_shape);
    EngineConfig config;
    config.db = db.handle();
    config.clock_override = std::make_shared<ManualClock>(day_start(rivals_term_shape.last_day()) +
                                                          std::chrono::hours(12));
    config.utc_offset_override = 0;
    auto built = new_engine(std::move(config));
    if (!built) {
        state.SkipWithError(built.error().message.c_str());
        return;
    }
    for (auto _ : state) {
        auto detail = term_view(**built, "1", "1", "us");
        if (!detail) {
            state.SkipWithError(detail.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(detail);
    }
}
BENCHMARK(BM_TermView)->Unit(benchmark::kMillisecond);

}  // namespace
