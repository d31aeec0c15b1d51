#include "update_check.hpp"

#include <gtest/gtest.h>

#include "desktop_host.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::desktop {
namespace {

using namespace std::chrono_literals;

TEST(IsNewerVersion, ComparesSemanticVersions) {
    EXPECT_TRUE(is_newer_version("0.10.1", "0.10.0"));
    EXPECT_TRUE(is_newer_version("v0.11.0", "0.10.0"));
    EXPECT_TRUE(is_newer_version("0.10.0", "0.10.0-beta.1"));
    EXPECT_FALSE(is_newer_version("0.10.0", "0.10.0"));
    EXPECT_FALSE(is_newer_version("0.9.12", "0.10.0"));
    EXPECT_FALSE(is_newer_version("0.11.0-rc.1", "0.11.0"));
    EXPECT_FALSE(is_newer_version("garbage", "0.10.0"));
    EXPECT_FALSE(is_newer_version("1.2", "0.10.0"));
}

netkit::HttpClient client() {
    auto c = build_host_client(netkit::ProxySetting::off(), 5);
    EXPECT_TRUE(c);
    return *c;
}

TEST(CheckUpdateFeed, WithoutAnEndpointTheAppIsUpToDate) {
    auto result = check_update_feed({}, client(), "0.10.0");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->current, "0.10.0");
    EXPECT_FALSE(result->latest);
}

TEST(CheckUpdateFeed, AsksTheFilledEndpointAndReadsTheAnswer) {
    testkit::FakeHttpServer server;
    UpdaterConfig updater;
    updater.endpoints = {server.base_url() + "/v1/updates/{{target}}/{{arch}}/{{current_version}}"};
    const std::string path = "/v1/updates/linux/" + std::string(build_arch()) + "/0.10.0";
    server.enqueue("GET", path, testkit::fake_json(R"({"version":"0.11.0","notes":"Faster"})"));
    server.enqueue("GET", path, testkit::fake_text(204, ""));
    server.enqueue("GET", path, testkit::fake_json(R"({"version":"0.9.0"})"));
    server.enqueue("GET", path, testkit::fake_text(500, "down"));

    auto newer = check_update_feed(updater, client(), "0.10.0");
    ASSERT_TRUE(newer) << newer.error();
    EXPECT_EQ(newer->latest, "0.11.0");
    EXPECT_EQ(newer->notes, "Faster");
    auto none = check_update_feed(updater, client(), "0.10.0");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->latest);
    auto older = check_update_feed(updater, client(), "0.10.0");
    ASSERT_TRUE(older);
    EXPECT_FALSE(older->latest);
    EXPECT_FALSE(check_update_feed(updater, client(), "0.10.0"));
    EXPECT_EQ(server.requests_to(path).size(), 4u);
}

class FakeTarget final : public UpdateCheckTarget {
  public:
    Result<bool, std::string> auto_update_enabled() override { return setting; }
    Result<void, std::string> run_updates_check() override {
        ++checks;
        return check_result;
    }
    Result<bool, std::string> setting = true;
    Result<void, std::string> check_result;
    int checks = 0;
};

TEST(AutoUpdateCheck, RunsOneCheckAfterTwentySeconds) {
    ManualClock clock;
    FakeTarget target;
    auto_update_check(target, clock, {});
    EXPECT_EQ(target.checks, 1);
    EXPECT_EQ(clock.sleeps(), std::vector<std::chrono::milliseconds>{20s});
}

TEST(AutoUpdateCheck, SkipsWhenOffUnreadableOrStopped) {
    ManualClock clock;
    testkit::LogCapture logs;
    FakeTarget off;
    off.setting = false;
    auto_update_check(off, clock, {});
    FakeTarget unreadable;
    unreadable.setting = unexpected(std::string("database closure did not run"));
    auto_update_check(unreadable, clock, {});
    FakeTarget stopped;
    std::stop_source stop;
    stop.request_stop();
    auto_update_check(stopped, clock, stop.get_token());
    EXPECT_EQ(off.checks + unreadable.checks + stopped.checks, 0);
    EXPECT_TRUE(logs.events().empty());
}

TEST(AutoUpdateCheck, AFailedCheckIsOneInfoLine) {
    ManualClock clock;
    testkit::LogCapture logs;
    FakeTarget target;
    target.check_result = unexpected(std::string("feed unreachable"));
    auto_update_check(target, clock, {});
    auto failed = logs.with_message("automatic update check failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, LogLevel::info);
    EXPECT_EQ(failed[0].target, "vorlaquin_desktop_lib");
    EXPECT_EQ(*failed[0].field("error"), "feed unreachable");
}

}  // namespace
}  // namespace vorlaquin::desktop
