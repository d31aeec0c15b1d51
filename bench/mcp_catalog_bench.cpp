// The tool catalogue's first build (records, schemas and their compiled validators, as the first
// `tools/list` or `tools/call` of a process pays it) and the board summary of `get_project_board`
// over a board of 1,000 keywords in 20 markets (50 keywords under VQ_BENCH_SMOKE).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/mcp/catalog.hpp"
#include "vorlaquin/mcp/summaries.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace {

using namespace vorlaquin;

nlohmann::json mcp_bench_board() {
    const std::size_t keywords = std::getenv("VQ_BENCH_SMOKE") != nullptr ? 50 : 1000;
    engine::Board board;
    board.project.id = "1";
    board.project.name = "Photo editor";
    board.project.main_market = "us";
    for (const rules::MarketInfo& market : rules::market_catalogue(Store::apple)) {
        if (board.markets.size() == 20) break;
        board.markets.push_back(&market);
        board.project.markets.push_back(market.country);
    }
    engine::BoardSection section;
    for (std::size_t k = 0; k < keywords; ++k) {
        engine::BoardRow row;
        row.keyword_id = std::to_string(k + 1);
        row.label = "photo editor " + std::to_string(k);
        row.summary.best_rank = static_cast<std::uint32_t>(k % 200 + 1);
        row.summary.avg_volume = 40.25;
        for (std::size_t m = 0; m < board.project.markets.size(); ++m) {
            engine::Cell& cell = row.cells[board.project.markets[m]];
            cell.phrase = row.label;
            cell.rank = static_cast<std::uint32_t>((k + m) % 120 + 1);
            cell.prev_rank = cell.rank;
            cell.estimate = {std::uint8_t{40}, std::uint8_t{55}};
            cell.checked = true;
            cell.opportunity = static_cast<std::uint8_t>((k * 7 + m) % 100);
        }
        section.rows.push_back(std::move(row));
    }
    board.sections.push_back(std::move(section));
    engine::JsonValueSink sink;
    engine::write_board(sink, board);
    return sink.take();
}

void BM_CatalogFirstBuild(benchmark::State& state) {
    for (auto _ : state) {
        const mcp::ToolCatalog catalog = mcp::ToolCatalog::build();
        benchmark::DoNotOptimize(catalog.tools().size());
    }
}
BENCHMARK(BM_CatalogFirstBuild)->Unit(benchmark::kMillisecond);

void BM_SummarizeBoard(benchmark::State& state) {
    const nlohmann::json board = mcp_bench_board();
    mcp::BoardSummaryOptions options;
    options.markets = std::vector<std::string>(board.at("project").at("markets").begin(),
                                               board.at("project").at("markets").end());
    options.sort = state.range(0) == 0 ? "board" : "opportunity";
    options.limit = 1000;
    for (auto _ : state) {
        nlohmann::json summary = mcp::summarize_board(board, options);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_SummarizeBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
