// Round trips over the local IPC socket: `ping` (10,000 per iteration) and `get_board` of a
// project with 500 keywords in 10 markets and 30 days of snapshots. Under VQ_BENCH_SMOKE the
// board is the small one and the pings are 100.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "storage_board_fixture.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/ipc/listen.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/testkit/ipc_client.hpp"

namespace {

using vorlaquin::bench::BoardBenchDb;
using vorlaquin::bench::BoardShape;
namespace engine = vorlaquin::engine;

const BoardShape ipc_shape =
    vorlaquin::bench::bench_shape(BoardShape{.keywords = 500, .markets = 10, .days = 30});

struct IpcBenchServer {
    IpcBenchServer() : db("vorlaquin-ipc-bench", ipc_shape) {
        vorlaquin::set_log_sink(std::make_shared<vorlaquin::bench::QuietLog>());
        data_dir = std::filesystem::temp_directory_path() /
                   ("vq-ipc-bench-" + std::to_string(::getpid()));
        engine::EngineConfig config;
        config.db = db.handle();
        config.data_dir = data_dir;
        config.pump_interval = std::chrono::hours(1);
        auto built = engine::new_engine(std::move(config));
        if (!built) throw std::runtime_error(built.error().message);
        eng = *built;
        auto server = engine::ipc::start_ipc_server(eng, runtime);
        if (!server) throw std::runtime_error(server.error().message);
        stop = server->shutdown;
        std::ifstream in(data_dir / "mcp.token");
        token.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~IpcBenchServer() {
        // The server removes its socket and token as it stops: let it finish before the folder goes.
        stop.request_stop();
        runtime.wait_idle_until(std::chrono::steady_clock::now() + std::chrono::seconds(5));
        std::error_code ignored;
        std::filesystem::remove_all(data_dir, ignored);
    }

    std::unique_ptr<vorlaquin::testkit::IpcClient> client() const {
        auto c = std::make_unique<vorlaquin::testkit::IpcClient>((data_dir / "mcp.sock").string());
        c->send_line(nlohmann::json{{"id", 0}, {"method", "auth"}, {"params", {{"token", token}}}}
                         .dump());
        if (!c->read_line()) throw std::runtime_error("auth got no answer");
        return c;
    }

    BoardBenchDb db;
    std::filesystem::path data_dir;
    engine::Runtime runtime{4};
    std::shared_ptr<engine::Engine> eng;
    std::stop_source stop;
    std::string token;
};

IpcBenchServer& ipc_server() {
    static IpcBenchServer server;
    return server;
}

void BM_IpcPing(benchmark::State& state) {
    const int count = std::getenv("VQ_BENCH_SMOKE") ? 100 : 10'000;
    auto client = ipc_server().client();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            client->send_line(R"([1,"ping"])");
            if (!client->read_line()) state.SkipWithError("no answer");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IpcPing)->Unit(benchmark::kMillisecond);

void BM_IpcGetBoard(benchmark::State& state) {
    auto client = ipc_server().client();
    for (auto _ : state) {
        client->send_line(R"({"id":1,"method":"get_board","params":{"projectId":"1"}})");
        auto line = client->read_line(std::chrono::minutes(2));
        if (!line || line->find("\"result\"") == std::string::npos) {
            state.SkipWithError("get_board failed");
        }
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_IpcGetBoard)->Unit(benchmark::kMillisecond);

}  // namespace
