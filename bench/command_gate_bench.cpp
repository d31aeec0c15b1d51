// Reading and gating a stream of mixed commands as an agent sends them over IPC: most pass, some
// are app-only, and one in twenty changes the AI model and so reads the saved settings.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorlaquin/engine/commands/gate.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/db.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

const std::vector<std::string>& command_texts() {
    static const std::vector<std::string> texts = {
        R"({"type":"folder.create","name":"Games"})",
        R"({"type":"settings.save","settings":{"theme":"dark","autoUpdate":false}})",
        R"({"type":"ai.select","provider":"codex","path":"/usr/local/bin/codex"})",
        R"({"type":"job.resume","jobId":"3","provider":"openrouter"})",
        R"({"type":"keyword.hide","id":"5","hidden":true})",
        R"({"type":"ai.key.set","provider":"openrouter","key":"sk-or-v1-0123456789abcdef0123"})",
        R"({"type":"settings.save","settings":{"checkSpeed":"fast","parallelApps":3}})",
        R"({"type":"updates.install"})",
        R"({"type":"screenshots.render","projectId":"12"})",
        R"(["check.run","12",["us","gb"],true])",
        R"({"type":"updates.check"})",
        R"({"type":"ai.test","provider":"anthropic_api"})",
        R"({"type":"reviews.reply","projectId":"12","reviewId":"9","text":"Thanks!"})",
        R"({"type":"project.update","id":"12","name":"Photo Editor Pro"})",
        R"({"type":"optimizer.copy.set","projectId":"12","locale":"en-US","description":"Edit photos fast."})",
        R"({"type":"mcp.http.rotate"})",
        R"({"type":"job.stop","jobId":"44"})",
        R"({"type":"alerts.read","ids":["1","2","3"]})",
        R"(["term.set","12","us","photo editor"])",
        R"({"type":"settings.save","settings":{"aiModel":"gpt-5"}})",
    };
    return texts;
}

std::shared_ptr<Engine> bench_engine() {
    auto conn = storage::Connection::open_memory();
    auto db = storage::open_and_migrate(std::move(*conn), std::nullopt);
    EngineConfig config;
    config.db = *db;
    config.clock_override = std::make_shared<ManualClock>();
    return std::move(*new_engine(std::move(config)));
}

void BM_ReadAndGateMixedCommands10k(benchmark::State& state) {
    auto engine = bench_engine();
    std::vector<wire::Value> values;
    for (const auto& text : command_texts()) values.push_back(wire::parse_value(text).value());
    for (auto _ : state) {
        std::size_t passed = 0;
        for (int i = 0; i < 10000; ++i) {
            auto action = read_action(values[static_cast<std::size_t>(i) % values.size()]);
            if (!action) continue;
            passed += agent_gate(*engine, *action, CommandOrigin::agent).has_value() ? 1 : 0;
        }
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReadAndGateMixedCommands10k)->Unit(benchmark::kMillisecond);

// The table part of the gate alone, which needs no settings.
void BM_AppOnlyReason10k(benchmark::State& state) {
    std::vector<Action> actions;
    for (const auto& text : command_texts()) {
        actions.push_back(read_action(wire::parse_value(text).value()).value());
    }
    for (auto _ : state) {
        std::size_t refused = 0;
        for (int i = 0; i < 10000; ++i) {
            refused +=
                app_only_reason(actions[static_cast<std::size_t>(i) % actions.size()]) ? 1 : 0;
        }
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_AppOnlyReason10k)->Unit(benchmark::kMillisecond);

}  // namespace
