// The loopback UI host on its own: the permission check before the command handler, the shell's
// own operations, names the handler does not take, and events that reach every open page.
#include <nlohmann/json.hpp>

#include "support/http_client.hpp"
#include "support/ui_calls.hpp"
#include "ui_host.hpp"

namespace vorlaquin::desktop::testing {
namespace {

using namespace std::chrono_literals;

class UiHostTest : public UiCallFixture {
  protected:
    void SetUp() override {
        commands.set_body("get_board", echo_body);
        UiHostConfig config;
        config.assets = &embedded_web_assets();
        config.policy = production_csp();
        config.secret = "s3cret";
        config.launch_token = "t0ken";
        // Takes what the table takes, except `get_audit`, standing for a granted name that no
        // handler holds.
        config.commands = [this](UiCall call) {
            if (const auto* raw = std::get_if<RawPayload>(&call.payload)) {
                std::lock_guard lock(mutex_);
                raw_headers_ = raw->headers;
            }
            return call.name != "get_audit" && commands.take(std::move(call));
        };
        auto host = UiHost::start(std::move(config));
        ASSERT_TRUE(host.has_value()) << host.error();
        host_ = std::move(*host);
    }
    void TearDown() override { host_->close(); }

    HttpReply post(std::string_view command, std::string body,
                   std::string type = "application/json") {
        return http_request(host_->port(), "POST", "/ipc/" + std::string(command),
                            {{"x-vorlaquin-secret", "s3cret"}, {"Content-Type", type}},
                            std::move(body));
    }

    std::unique_ptr<UiHost> host_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> raw_headers_;
};

TEST_F(UiHostTest, ChecksPermissionsThenHandsTheCallToTheCommands) {
    struct Case {
        std::string command;
        unsigned status;
        std::string body;
    };
    const Case cases[] = {
        {"get_board", 200, R"({"projectId":"42"})"},
        {"plugin%3Aapp%7Cversion", 200, R"("0.10.0")"},
        {"plugin:event|emit", 403, R"("Command plugin:event|emit not allowed by ACL")"},
        {"get_audit", 404, R"("Command get_audit not found")"},
    };
    for (const auto& c : cases) {
        const auto reply = post(c.command, R"({"projectId":"  42  "})");
        EXPECT_EQ(reply.status, c.status) << c.command;
        EXPECT_EQ(reply.body, c.body) << c.command;
    }
    const auto raw = post("get_board", "png", "application/octet-stream");
    EXPECT_EQ(raw.status, 400u);
    EXPECT_NE(raw.body.find("used a bytes payload"), std::string::npos) << raw.body;
}

TEST_F(UiHostTest, ARawCallCarriesItsOwnXHeadersButNeverTheSessionSecret) {
    const auto reply = http_request(host_->port(), "POST", "/ipc/screenshot_render_put",
                                    {{"x-vorlaquin-secret", "s3cret"},
                                     {"Cookie", "vorlaquin_session=s3cret"},
                                     {"Content-Type", "image/png"},
                                     {"X-Slot", "3a"}},
                                    "png");
    EXPECT_EQ(reply.status, 400u);
    EXPECT_EQ(nlohmann::json::parse(reply.body)["message"], "missing or bad header x-project-id");
    std::lock_guard lock(mutex_);
    EXPECT_EQ(raw_headers_, (std::vector<std::pair<std::string, std::string>>{{"x-slot", "3a"}}));
}

TEST_F(UiHostTest, EmittedEventsReachEveryOpenPage) {
    EventStream first(host_->port(), {{"x-vorlaquin-secret", "s3cret"}});
    EventStream second(host_->port(), {{"x-vorlaquin-secret", "s3cret"}});
    ASSERT_EQ(first.status(), 200u);
    ASSERT_EQ(second.status(), 200u);
    ASSERT_TRUE(first.wait_for(": connected", 20s));
    ASSERT_TRUE(second.wait_for(": connected", 20s));
    host_->emit("jobs://progress", R"({"id":"7"})");
    for (auto* stream : {&first, &second}) {
        EXPECT_TRUE(stream->wait_for("event: jobs://progress\ndata: {\"id\":\"7\"}\n\n", 20s))
            << stream->received();
    }
    EXPECT_EQ(EventStream(host_->port(), {}).status(), 403u);
}

TEST_F(UiHostTest, ServesTheBridgeAndTheAssetsWithTheirTypes) {
    const Headers session = {{"x-vorlaquin-secret", "s3cret"}};
    const auto bridge = http_request(host_->port(), "GET", "/__shell/bridge.js", session);
    EXPECT_EQ(bridge.status, 200u);
    EXPECT_NE(bridge.body.find("__VORLAQUIN_SHELL__"), std::string::npos);
    const auto boot = http_request(host_->port(), "GET", "/theme-boot.js", session);
    EXPECT_EQ(boot.status, 200u);
    EXPECT_EQ(boot.header("content-type"), "text/javascript; charset=utf-8");
    EXPECT_FALSE(boot.header("content-security-policy").has_value());
    EXPECT_EQ(http_request(host_->port(), "GET", "/INDEX.html", session).status, 404u);
    EXPECT_EQ(http_request(host_->port(), "GET", "/index", session).status, 200u);
}

}  // namespace
}  // namespace vorlaquin::desktop::testing
