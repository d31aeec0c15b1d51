// Writing the largest result forms: a board of 1,000 keywords in 20 markets through the streaming
// text sink (the UI command) and through the sorted value sink (the IPC answer, dumped), and a
// snapshot of 200 projects with 30 jobs. Under VQ_BENCH_SMOKE the board has 50 keywords.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

std::size_t bench_keywords() {
    return std::getenv("VQ_BENCH_SMOKE") != nullptr ? 50 : 1000;
}

Cell bench_cell(std::size_t k, std::size_t m) {
    Cell cell;
    cell.phrase = "photo editor " + std::to_string(k);
    cell.rank = static_cast<std::uint32_t>((k + m) % 120 + 1);
    cell.prev_rank = cell.rank;
    for (int d = 0; d < 7; ++d) {
        cell.history.push_back(
            {"2026-01-0" + std::to_string(d + 1), cell.rank, std::uint8_t{40}, std::uint8_t{55}});
    }
    cell.estimate = {std::uint8_t{40}, std::uint8_t{55}};
    cell.popularity = CellPopularity{std::uint8_t{33}, 33.4, PopularitySource::apple_ads};
    cell.verdict = CellVerdict::climb;
    cell.checked = true;
    cell.opportunity = std::uint8_t{61};
    cell.top5_ratings = 120000;
    cell.pop_state = PopularityState::listed;
    cell.demand = std::uint8_t{40};
    return cell;
}

CompetitorRow bench_rival(std::size_t i) {
    CompetitorRow row;
    row.app.id = std::to_string(100000 + i);
    row.app.name = "Rival " + std::to_string(i);
    row.app.developer = "Rival Labs";
    row.app.icon_url = "https://is1-ssl.mzstatic.com/image/thumb/a.png";
    row.app.rating_count = 12000 + i;
    row.app.rating = 4.66F;
    row.relation = CompetitorRelation::losing_to;
    row.ahead_count = 12;
    row.avg_rank = 4.25;
    row.score = 71.15;
    row.gap_score = 3.05;
    return row;
}

const Board& bench_board() {
    static const Board board = [] {
        Board out;
        out.project.id = "1";
        out.project.name = "Bench";
        const auto& catalogue = rules::market_catalogue(Store::apple);
        for (std::size_t m = 0; m < 20; ++m) {
            out.markets.push_back(&catalogue[m]);
            out.project.markets.push_back(catalogue[m].country);
            for (std::size_t r = 0; r < 10; ++r) {
                out.competitors_by_market[catalogue[m].country].push_back(bench_rival(r));
            }
        }
        BoardSection section;
        for (std::size_t k = 0; k < bench_keywords(); ++k) {
            BoardRow row;
            row.keyword_id = std::to_string(k + 1);
            row.label = "photo editor " + std::to_string(k);
            for (std::size_t m = 0; m < 20; ++m) {
                row.cells[catalogue[m].country] = bench_cell(k, m);
            }
            row.summary.avg_volume = 41.5;
            row.summary.added_at = "2026-01-01T00:00:00Z";
            section.rows.push_back(std::move(row));
        }
        out.sections.push_back(std::move(section));
        for (std::size_t r = 0; r < 10; ++r) out.competitors.push_back(bench_rival(r));
        return out;
    }();
    return board;
}

void BM_BoardTextSink(benchmark::State& state) {
    const Board& board = bench_board();
    std::size_t bytes = 0;
    for (auto _ : state) {
        JsonTextSink sink;
        write_board(sink, board);
        bytes = sink.str().size();
        benchmark::DoNotOptimize(sink.str().data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BoardTextSink)->Unit(benchmark::kMillisecond);

void BM_BoardSortedValueSink(benchmark::State& state) {
    const Board& board = bench_board();
    for (auto _ : state) {
        JsonValueSink sink;
        write_board(sink, board);
        std::string text = sink.take().dump();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_BoardSortedValueSink)->Unit(benchmark::kMillisecond);

void BM_Snapshot200Projects(benchmark::State& state) {
    Snapshot snapshot;
    for (int p = 0; p < 200; ++p) {
        ProjectSummary project;
        project.id = std::to_string(p + 1);
        project.name = "Project " + std::to_string(p);
        project.app_id = std::to_string(900000 + p);
        project.markets = {"us", "gb", "de", "fr", "jp"};
        project.main_market = "us";
        project.checked_at = "2026-01-01T00:00:00Z";
        snapshot.projects.push_back(std::move(project));
    }
    for (int j = 0; j < 30; ++j) {
        Job job;
        job.id = j + 1;
        job.label = "Checking ranks";
        job.project_id = j + 1;
        snapshot.jobs.push_back(std::move(job));
    }
    for (auto _ : state) {
        JsonTextSink sink;
        write_snapshot(sink, snapshot);
        benchmark::DoNotOptimize(sink.str().data());
    }
}
BENCHMARK(BM_Snapshot200Projects)->Unit(benchmark::kMicrosecond);

}  // namespace
