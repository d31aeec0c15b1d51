// MCP over HTTP, the engine's side: the settings file, the actions that change it, and the apply
// and status over a starter that stands in for the listener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/commands/dispatch.hpp"
#include "vorlaquin/engine/mcp_http/control.hpp"
#include "vorlaquin/engine/mcp_http/settings.hpp"
#include "vorlaquin/engine/wire/action.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::engine::testing {
namespace {

std::string http_file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned http_mode_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(McpHttpSettingsTest, LoadsTheFileFormsAndRefusesTheRest) {
    testkit::TempDir dir;
    const auto file = dir.path() / "mcp-http.json";
    {
        testkit::LogCapture logs;
        EXPECT_EQ(load_mcp_http_config(dir.path()), HttpConfig{});
        EXPECT_TRUE(logs.events().empty());
    }
    struct Case {
        std::string text;
        std::optional<HttpConfig> loads;  // none: unreadable
    };
    const std::string good(64, 'A');
    const std::vector<Case> cases = {
        {R"({"enabled":true,"port":8080,"extra":[1,2]})", HttpConfig{true, 8080, {}, ""}},
        {R"([true,null,50123])", HttpConfig{true, {}, 50123, ""}},
        {" {\"token\":\"" + good + "\"}\n", HttpConfig{false, {}, {}, good}},
        {"", std::nullopt},
        {R"({"enabled":true,"token":null})", std::nullopt},
        {R"({"port":1,"port":2})", std::nullopt},
        {R"({"port":70000})", std::nullopt},
        {R"({"port":-1})", std::nullopt},
        {R"({"port":8080.0})", std::nullopt},
        {R"([true,null,null,"",5])", std::nullopt},
        {R"("on")", std::nullopt},
        {R"({"enabled":1})", std::nullopt},
        {R"({} x)", std::nullopt},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.text;
        testkit::LogCapture logs;
        EXPECT_EQ(load_mcp_http_config(dir.path()), c.loads.value_or(HttpConfig{})) << c.text;
        EXPECT_EQ(logs.with_message("mcp-http.json is unreadable; MCP over HTTP stays off").size(),
                  c.loads ? 0u : 1u)
            << c.text;
    }
}

TEST(McpHttpSettingsTest, SavesTheWrittenFormPrivatelyWithoutFollowingALink) {
    testkit::TempDir dir;
    const auto data = dir.path() / "data";
    ASSERT_TRUE(save_mcp_http_config(data, HttpConfig{}).has_value());
    EXPECT_EQ(http_file_text(data / "mcp-http.json"),
              R"({"enabled":false,"port":null,"lastPort":null,"token":""})");
    EXPECT_EQ(http_mode_of(data / "mcp-http.json"), 0600u);
    EXPECT_EQ(http_mode_of(data), 0700u);
    EXPECT_FALSE(std::filesystem::exists(data / "mcp-http.json.tmp"));

    const auto victim = dir.path() / "victim";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, data / "mcp-http.json.tmp");
    ASSERT_TRUE(save_mcp_http_config(data, HttpConfig{true, 4000, 5000, "t\"k"}).has_value());
    EXPECT_EQ(http_file_text(victim), "keep");
    EXPECT_EQ(http_file_text(data / "mcp-http.json"),
              R"({"enabled":true,"port":4000,"lastPort":5000,"token":"t\"k"})");
    EXPECT_EQ(load_mcp_http_config(data), (HttpConfig{true, 4000, 5000, "t\"k"}));
}

TEST(McpHttpSettingsTest, TokensAreSixtyFourHexDigits) {
    const auto token = new_mcp_http_token();
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->size(), 64u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(is_valid_http_token(*token));
    EXPECT_TRUE(is_valid_http_token(std::string(64, 'F')));
    for (const std::string& bad : {std::string(63, 'a'), std::string(65, 'a'),
                                  std::string(63, 'a') + "g", std::string()}) {
        EXPECT_FALSE(is_valid_http_token(bad)) << bad;
    }
}

// Binds succeed except on the ports marked taken; started runs are counted and stop on request.
class FakeHttpStarter final : public McpHttpStarter {
  public:
    struct Bound final : BoundListener {
        explicit Bound(std::uint16_t p) : bound(p) {}
        std::uint16_t port() const override { return bound; }
        std::uint16_t bound;
    };
    struct Running final : HttpServerHandle {
        Running(FakeHttpStarter& owner, std::uint16_t p) : owner(owner), bound(p) {}
        ~Running() override { stop(); }
        std::uint16_t port() const override { return bound; }
        void stop() override {
            if (!stopped) owner.running.erase(bound);
            stopped = true;
        }
        void signal_stop() override { stop(); }
        FakeHttpStarter& owner;
        std::uint16_t bound;
        bool stopped = false;
    };

    Result<std::unique_ptr<BoundListener>, std::string> bind_loopback(std::uint16_t port) override {
        binds.push_back(port);
        if (taken.count(port) || running.count(port)) {
            return unexpected(std::string("Address already in use"));
        }
        return std::unique_ptr<BoundListener>(std::make_unique<Bound>(port ? port : next_free++));
    }
    Result<std::unique_ptr<HttpServerHandle>, std::string> start(
        std::unique_ptr<BoundListener> listener, const BridgeSettings& bridge, std::string token,
        const HttpServerLimits&) override {
        last_bridge = bridge;
        last_token = std::move(token);
        running.insert(listener->port());
        return std::unique_ptr<HttpServerHandle>(std::make_unique<Running>(*this, listener->port()));
    }

    std::set<std::uint16_t> taken;
    std::set<std::uint16_t> running;
    std::vector<std::uint16_t> binds;
    std::uint16_t next_free = 40000;
    BridgeSettings last_bridge;
    std::string last_token;
};

class McpHttpControlTest : public EngineFixture {
  protected:
    void configure(EngineConfig& config) override {
        config.data_dir = dir_.path() / "data";
        config.home_dir = "/home/owner";
    }
    void SetUp() override {
        EngineFixture::SetUp();
        install_mcp_http_starter(*engine_, starter_);
    }
    void TearDown() override { stop_mcp_http(*engine_); }

    std::filesystem::path data() const { return dir_.path() / "data"; }
    HttpConfig stored() const { return load_mcp_http_config(data()); }
    ApiStatus act(const std::string& text, CommandOrigin origin = CommandOrigin::app) {
        auto action = read_action(wire::parse_value(text).value());
        EXPECT_TRUE(action.has_value()) << text;
        return dispatch_action(*engine_, *action, origin);
    }

    testkit::TempDir dir_;
    std::shared_ptr<FakeHttpStarter> starter_ = std::make_shared<FakeHttpStarter>();
};

TEST_F(McpHttpControlTest, PortsBelow1024AreRefusedEvenWhenSwitchingOff) {
    for (const char* text : {R"({"type":"mcp.http.set","enabled":false,"port":1023})",
                             R"({"type":"mcp.http.set","enabled":true,"port":0})"}) {
        const auto got = act(text);
        ASSERT_FALSE(got.has_value()) << text;
        EXPECT_EQ(got.error().code, "invalid_input");
        EXPECT_EQ(got.error().message, "Choose a port from 1024 to 65535.");
    }
    EXPECT_FALSE(std::filesystem::exists(data() / "mcp-http.json"));
    EXPECT_TRUE(act(R"({"type":"mcp.http.set","enabled":false,"port":65535})").has_value());
    EXPECT_EQ(stored(), (HttpConfig{false, 65535, {}, ""}));  // the empty token stays
}

TEST_F(McpHttpControlTest, AutomaticModeKeepsItsPortAndMovesSilentlyWhenItIsTaken) {
    testkit::LogCapture logs;
    ASSERT_TRUE(act(R"({"type":"mcp.http.set","enabled":true})").has_value());
    const HttpConfig first = stored();
    EXPECT_TRUE(is_valid_http_token(first.token));
    ASSERT_TRUE(first.last_port.has_value());
    EXPECT_EQ(starter_->last_token, first.token);
    EXPECT_EQ(starter_->last_bridge.endpoint, (data() / "mcp.sock").string());
    EXPECT_EQ(starter_->last_bridge.token_path, data() / "mcp.token");
    EXPECT_EQ(starter_->last_bridge.home, "/home/owner");
    EXPECT_FALSE(starter_->last_bridge.launch);

    // A restart of the program: the last port is bound again.
    stop_mcp_http(*engine_);
    starter_->running.clear();
    ASSERT_TRUE(apply_mcp_http(*engine_).has_value());
    EXPECT_EQ(current_mcp_http_status(*engine_).port, first.last_port);

    starter_->taken.insert(*first.last_port);
    ASSERT_TRUE(apply_mcp_http(*engine_).has_value());
    const auto status = current_mcp_http_status(*engine_);
    ASSERT_TRUE(status.running);
    EXPECT_NE(status.port, first.last_port);
    EXPECT_EQ(stored().last_port, status.port);
    EXPECT_EQ(status.url, "http://127.0.0.1:" + std::to_string(*status.port) + "/mcp");
    EXPECT_EQ(status.token, first.token);
    EXPECT_FALSE(status.error.has_value());
    EXPECT_FALSE(status.fixed_port.has_value());
    EXPECT_TRUE(logs.with_message("MCP over HTTP not started").empty());
    for (const auto& event : logs.events()) {
        EXPECT_EQ(log_line_text(event).find(first.token), std::string::npos) << log_line_text(event);
    }
}

TEST_F(McpHttpControlTest, AFixedPortInUseIsAConflictShownInTheStatus) {
    starter_->taken.insert(4321);
    const auto got = act(R"({"type":"mcp.http.set","enabled":true,"port":4321})");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().code, "conflict");
    EXPECT_EQ(got.error().message,
              "Port 4321 is not available (Address already in use). Choose another port or use "
              "Automatic.");
    const auto status = current_mcp_http_status(*engine_);
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.error, got.error().message);
    EXPECT_EQ(status.fixed_port, 4321);
    EXPECT_TRUE(status.token.has_value());
    EXPECT_FALSE(stored().last_port.has_value());

    starter_->taken.clear();
    ASSERT_TRUE(apply_mcp_http(*engine_).has_value());
    EXPECT_EQ(current_mcp_http_status(*engine_).port, 4321);
    EXPECT_FALSE(stored().last_port.has_value());  // a fixed port is not remembered
}

TEST_F(McpHttpControlTest, RotateWhileOffChangesOnlyTheTokenAndSwitchingOffStops) {
    ASSERT_TRUE(save_mcp_http_config(data(), HttpConfig{false, {}, 45000, "old"}).has_value());
    ASSERT_TRUE(act(R"({"type":"mcp.http.rotate"})").has_value());
    const HttpConfig rotated = stored();
    EXPECT_TRUE(is_valid_http_token(rotated.token));
    EXPECT_EQ(rotated.last_port, 45000);
    EXPECT_FALSE(rotated.enabled);
    EXPECT_TRUE(starter_->binds.empty());

    ASSERT_TRUE(act(R"({"type":"mcp.http.set","enabled":true})").has_value());
    EXPECT_EQ(starter_->running, (std::set<std::uint16_t>{45000}));
    EXPECT_EQ(stored().token, rotated.token);
    ASSERT_TRUE(act(R"({"type":"mcp.http.rotate"})").has_value());
    EXPECT_NE(starter_->last_token, rotated.token);  // restarted with the new token

    ASSERT_TRUE(act(R"({"type":"mcp.http.set","enabled":false})").has_value());
    EXPECT_TRUE(starter_->running.empty());
    const auto status = mcp_http_status_json(current_mcp_http_status(*engine_));
    EXPECT_EQ(status.dump(),
              R"({"enabled":false,"running":false,"port":null,"fixedPort":null,"url":null,)"
              R"("token":null,"error":null})");
}

TEST_F(McpHttpControlTest, AgentsAreRefusedByTheGate) {
    const auto got = act(R"({"type":"mcp.http.set","enabled":true})", CommandOrigin::agent);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().code, "not_approved");
    EXPECT_FALSE(std::filesystem::exists(data() / "mcp-http.json"));
}

}  // namespace
}  // namespace vorlaquin::engine::testing
