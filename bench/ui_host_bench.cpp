// The UI host's two hot paths: serving the largest embedded script over loopback HTTP (look-up,
// brotli decompression, response), and 1,000 concurrent `get_board` calls through the command
// table (task start, argument reading, answer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "headless_shell.hpp"
#include "ui_commands.hpp"
#include "ui_host.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::desktop;
namespace net = boost::asio;
namespace http = boost::beast::http;

void BM_ServeLargestScript(benchmark::State& state) {
    const auto& assets = embedded_web_assets();
    const auto largest = std::max_element(
        assets.entries().begin(), assets.entries().end(), [](const auto& a, const auto& b) {
            return !a.path.ends_with(".js") || (b.path.ends_with(".js") && a.raw_size < b.raw_size);
        });
    UiHostConfig config;
    config.assets = &assets;
    config.policy = production_csp();
    config.secret = "bench";
    auto host = UiHost::start(std::move(config));
    if (!host) {
        state.SkipWithError(host.error().c_str());
        return;
    }
    net::io_context ioc;
    net::ip::tcp::socket socket(ioc);
    socket.connect({net::ip::make_address_v4("127.0.0.1"), (*host)->port()});
    http::request<http::empty_body> req{http::verb::get, std::string(largest->path), 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string((*host)->port()));
    req.set("x-vorlaquin-secret", "bench");
    boost::beast::flat_buffer buffer;
    for (auto _ : state) {
        http::write(socket, req);
        http::response<http::string_body> res;
        http::read(socket, buffer, res);
        benchmark::DoNotOptimize(res.body().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest->raw_size));
    state.SetLabel(std::string(largest->path));
}
BENCHMARK(BM_ServeLargestScript);

void BM_ThousandConcurrentGetBoard(benchmark::State& state) {
    HeadlessShell shell;
    ManagedState managed;
    managed.manage(std::make_shared<AppState>(std::make_shared<Backend>()));
    engine::Runtime runtime(4);
    UiCommands commands(runtime, shell, managed);
    commands.set_body(
        "get_board", [](const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
            context.runtime.spawn_blocking([reply, id = args.at("projectId").get<std::string>()] {
                reply.ok("{\"project\":{\"id\":\"" + id + "\"}}");
            });
        });
    constexpr int calls = 1000;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable done;
        int answered = 0;
        for (int i = 0; i < calls; ++i) {
            commands.take(UiCall{"get_board", "{\"projectId\":\" " + std::to_string(i) + " \"}",
                                 [&](UiAnswer) {
                                     std::lock_guard lock(mutex);
                                     if (++answered == calls) done.notify_one();
                                 }});
        }
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return answered == calls; });
    }
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_ThousandConcurrentGetBoard)->Unit(benchmark::kMillisecond);

}  // namespace
