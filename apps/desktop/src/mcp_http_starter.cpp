#include "mcp_http_starter.hpp"

#include "vorlaquin/mcp/bridge.hpp"
#include "vorlaquin/mcp/http_server.hpp"

namespace vorlaquin::desktop {
namespace {

class BoundLoopback final : public engine::BoundListener {
  public:
    explicit BoundLoopback(mcp::LoopbackListener listener) : listener(std::move(listener)) {}
    std::uint16_t port() const override { return listener.port(); }
    mcp::LoopbackListener listener;
};

class RunningServer final : public engine::HttpServerHandle {
  public:
    explicit RunningServer(std::unique_ptr<mcp::HttpServer> server) : server_(std::move(server)) {}
    std::uint16_t port() const override { return server_->port(); }
    void stop() override { server_->stop(); }
    void signal_stop() override { server_->signal_stop(); }

  private:
    std::unique_ptr<mcp::HttpServer> server_;
};

mcp::BridgeConfig bridge_config(const engine::BridgeSettings& settings) {
    mcp::BridgeConfig config;
    config.data_dir = settings.data_dir;
    config.endpoint = settings.endpoint;
    config.token_path = settings.token_path;
    if (settings.app_path) config.app_path = settings.app_path->string();
    if (settings.home) config.home_dir = std::filesystem::path(*settings.home);
    config.connect_timeout = settings.launch_wait;
    config.call_timeout = settings.call_timeout;
    config.auto_launch = settings.launch;
    return config;
}

class LibraryStarter final : public engine::McpHttpStarter {
  public:
    Result<std::unique_ptr<engine::BoundListener>, std::string> bind_loopback(
        std::uint16_t port) override {
        auto bound = mcp::bind_loopback(port);
        if (!bound) return unexpected(bound.error());
        return std::unique_ptr<engine::BoundListener>(
            std::make_unique<BoundLoopback>(std::move(*bound)));
    }

    Result<std::unique_ptr<engine::HttpServerHandle>, std::string> start(
        std::unique_ptr<engine::BoundListener> listener, const engine::BridgeSettings& bridge,
        std::string token, const engine::HttpServerLimits& limits) override {
        auto* bound = dynamic_cast<BoundLoopback*>(listener.get());
        if (bound == nullptr) return unexpected(std::string("not a loopback listener"));
        mcp::HttpServerLimits served;
        served.max_connections = limits.max_connections;
        served.max_body_bytes = limits.max_body_bytes;
        served.header_read_timeout = limits.header_read_timeout;
        auto server = std::make_shared<mcp::AppBridge>(bridge_config(bridge));
        auto started = mcp::start_http_server(std::move(bound->listener),
                                              mcp::mcp_message_handler(std::move(server)),
                                              std::move(token), served);
        if (!started) return unexpected(started.error());
        return std::unique_ptr<engine::HttpServerHandle>(
            std::make_unique<RunningServer>(std::move(*started)));
    }
};

}  // namespace

std::shared_ptr<engine::McpHttpStarter> make_mcp_http_starter() {
    return std::make_shared<LibraryStarter>();
}

}  // namespace vorlaquin::desktop
