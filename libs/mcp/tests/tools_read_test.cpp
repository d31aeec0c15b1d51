// The read tools against a stand-in app socket: what each tool sends, how its arguments are read,
// and which failed half of a joined request still gives an answer.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "vorlaquin/mcp/read_tools.hpp"
#include "vorlaquin/mcp/tool_call.hpp"
#include "vorlaquin/testkit/fake_ipc_app.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::mcp {
namespace {

using ReadJson = nlohmann::json;
using testkit::FakeAppServer;
using namespace std::chrono_literals;

ReadJson read_app_error(std::string_view code, std::string_view message) {
    return ReadJson{{"error",
                     {{"code", -32000},
                      {"message", message},
                      {"data", {{"code", code}, {"message", message}}}}}};
}

// A stand-in app whose answer per method the test sets; unset methods echo their params.
class ReadToolApp {
  public:
    ReadToolApp()
        : app_(dir_ / "mcp.sock", dir_ / "mcp.token",
               [this](const std::string& method, const ReadJson& params) {
                   return answer(method, params);
               }) {
        BridgeConfig config;
        config.data_dir = dir_.path();
        config.endpoint = (dir_ / "mcp.sock").string();
        config.token_path = dir_ / "mcp.token";
        config.call_timeout = 5s;
        config.connect_timeout = 5s;
        config.auto_launch = false;
        bridge_ = std::make_unique<AppBridge>(config);
    }

    void set(const std::string& method, ReadJson reply) {
        std::lock_guard lock(mutex_);
        replies_[method] = std::move(reply);
    }

    Result<ReadJson, BridgeError> run(std::string_view tool, const ReadJson& arguments) {
        auto outcome = run_read_tool(*bridge_, tool, arguments);
        EXPECT_TRUE(outcome.has_value()) << tool;
        if (!outcome) return unexpected(BridgeError::internal("not handled"));
        return std::move(*outcome);
    }

    // The requests after `auth`, as {method: params}, in the order received.
    std::vector<std::pair<std::string, ReadJson>> sent() {
        std::vector<std::pair<std::string, ReadJson>> out;
        for (const ReadJson& request : app_.requests()) {
            if (request.at("method") == "auth") continue;
            out.emplace_back(request.at("method"), request.value("params", ReadJson()));
        }
        return out;
    }

    AppBridge& bridge() { return *bridge_; }
    FakeAppServer& app() { return app_; }

  private:
    std::optional<ReadJson> answer(const std::string& method, const ReadJson& params) {
        std::lock_guard lock(mutex_);
        if (auto it = replies_.find(method); it != replies_.end()) return it->second;
        return ReadJson{{"result", {{"echo", method}, {"params", params}}}};
    }

    testkit::TempDir dir_;
    std::mutex mutex_;
    std::map<std::string, ReadJson> replies_;
    FakeAppServer app_;
    std::unique_ptr<AppBridge> bridge_;
};

TEST(ReadToolsTest, OtherNamesAreNotHandledAndSendNothing) {
    ReadToolApp app;
    EXPECT_FALSE(run_read_tool(app.bridge(), "add_keywords", ReadJson::object()).has_value());
    EXPECT_FALSE(run_read_tool(app.bridge(), "Get_overview", ReadJson::object()).has_value());
    EXPECT_EQ(app.app().connection_count(), 0);
}

TEST(ReadToolsTest, UnchangedResultsSendTheirMethodWithEveryListedParam) {
    struct Case {
        const char* tool;
        const char* arguments;
        const char* method;
        const char* params;
    };
    const std::vector<Case> cases{
        {"get_screenshots", R"({"projectId": "p"})", "get_screenshots", R"({"projectId": "p"})"},
        {"popular_searches", R"({"store": "apple", "country": "us"})", "popular_searches",
         R"({"country": "us", "projectId": null, "seed": null, "store": "apple"})"},
        {"get_volume_calibration", R"({})", "volume_calibration", R"({})"},
        {"list_rival_changes", R"({})", "list_listing_changes", R"({})"},
        {"get_app_facts", R"({"store": "google", "ids": ["a"], "country": "de"})", "app_facts",
         R"({"country": "de", "ids": ["a"], "store": "google"})"},
        {"get_publish_preview", R"({"projectId": "p"})", "publish_preview",
         R"({"projectId": "p"})"},
        {"get_next_version", R"({})", "next_version", R"({"projectId": null})"},
        {"get_ratings", R"({"projectId": "p"})", "get_ratings",
         R"({"days": 90, "projectId": "p"})"},
        {"get_ratings", R"({"projectId": "p", "days": 7})", "get_ratings",
         R"({"days": 7, "projectId": "p"})"},
        {"get_ratings", R"({"projectId": "p", "days": null})", "get_ratings",
         R"({"days": null, "projectId": "p"})"},
        {"get_optimizer", R"({"projectId": 42})", "get_optimizer", R"({"projectId": 42})"},
    };
    for (const Case& c : cases) {
        ReadToolApp app;
        const auto outcome = app.run(c.tool, ReadJson::parse(c.arguments));
        const auto sent = app.sent();
        ASSERT_EQ(sent.size(), 1U) << c.tool;
        EXPECT_EQ(sent[0].first, c.method) << c.tool;
        EXPECT_EQ(sent[0].second, ReadJson::parse(c.params)) << c.tool << " " << c.arguments;
        if (std::string_view(c.tool) != "get_optimizer") {
            ASSERT_TRUE(outcome) << c.tool;
            EXPECT_EQ(outcome->at("echo"), c.method);  // the app's answer as it came
        }
    }
}

TEST(ReadToolsTest, AppErrorsPassThroughAndTheBoardNeedsATextProjectId) {
    ReadToolApp app;
    app.set("get_term", read_app_error("not_found", "no such keyword"));
    const auto missing =
        app.run("get_term_detail", {{"projectId", "1"}, {"keywordId", "9"}, {"market", "us"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, BridgeError::Kind::app);
    EXPECT_EQ(missing.error().api.code, "not_found");

    ReadToolApp board;
    const auto refused = board.run("get_project_board", {{"projectId", 42}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(tool_error_result(refused.error())["error"],
              (ReadJson{{"code", "invalid_input"}, {"message", "missing \"projectId\""}}));
    EXPECT_EQ(board.app().connection_count(), 0);
}

TEST(ReadToolsTest, BoardOptionsComeFromTheArguments) {
    ReadToolApp app;
    app.set("get_board", ReadJson{{"result", ReadJson::parse(R"({
        "project": {"id": "1", "markets": ["us", "de", "gb", "fr", "it"], "mainMarket": "us"},
        "markets": [{"country": "us"}, {"country": "de"}, {"country": "gb"}, {"country": "fr"}, {"country": "it"}],
        "sections": []})")}});
    const auto chosen =
        app.run("get_project_board", {{"projectId", "1"}, {"markets", {"us", 3, "de"}}});
    ASSERT_TRUE(chosen) << chosen.error().display();
    EXPECT_EQ(chosen->at("shownMarkets").size(), 2U);
    EXPECT_EQ(app.sent().at(0).second, (ReadJson{{"projectId", "1"}}));
    // Not a list: the default choice of markets (the main one of five).
    const auto plain =
        app.run("get_project_board", {{"projectId", "1"}, {"markets", "US"}, {"limit", 2.5}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->at("shownMarkets").size(), 1U);
    EXPECT_EQ(plain->at("shownMarkets").at(0).at("country"), "us");
}

TEST(ReadToolsTest, OverviewGoesWithoutAlertsButNotWithoutTheSnapshot) {
    ReadToolApp app;
    app.set("get_snapshot",
            ReadJson{{"result", {{"projects", ReadJson::array()}, {"jobs", ReadJson::array()}}}});
    app.set("list_alerts",
            ReadJson{{"result", ReadJson::parse(R"([{"read": false}, {"read": true}, {}])")}});
    const auto with_alerts = app.run("get_overview", ReadJson::object());
    ASSERT_TRUE(with_alerts);
    EXPECT_EQ(with_alerts->at("unreadRankAlerts"), 1);

    app.set("list_alerts", read_app_error("unsupported", "list_alerts is not available yet"));
    const auto without = app.run("get_overview", ReadJson::object());
    ASSERT_TRUE(without) << without.error().display();
    EXPECT_FALSE(without->contains("unreadRankAlerts"));
    EXPECT_TRUE(without->contains("projects"));

    app.set("get_snapshot", read_app_error("storage", "storage failure"));
    const auto failed = app.run("get_overview", ReadJson::object());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().api.message, "storage failure");
}

TEST(ReadToolsTest, RankAlertOptionsFallBackOnOddValues) {
    ReadToolApp app;
    ReadJson alerts = ReadJson::array();
    for (int i = 0; i < 60; ++i) alerts.push_back({{"read", i % 2 == 0}, {"projectId", "p"}});
    app.set("list_alerts", ReadJson{{"result", alerts}});
    struct Case {
        ReadJson arguments;
        int total;
        std::size_t shown;
    };
    const std::vector<Case> cases{
        {ReadJson::object(), 30, 30},
        {{{"unreadOnly", "false"}, {"limit", -5}}, 30, 30},
        {{{"unreadOnly", false}, {"limit", 2.5}}, 60, 50},
        {{{"unreadOnly", false}, {"limit", 3}, {"projectId", "q"}}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto outcome = app.run("list_rank_alerts", c.arguments);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->at("total"), c.total) << c.arguments.dump();
        EXPECT_EQ(outcome->at("alerts").size(), c.shown) << c.arguments.dump();
    }
}

TEST(ReadToolsTest, SearchResultsMarkTheFirstProjectTrackingTheApp) {
    ReadToolApp app;
    app.set("search_store", ReadJson{{"result", ReadJson::parse(R"([
        {"id": "111", "name": "Notes", "ratingCount": 12, "storeUrl": "https://x", "price": 0},
        {"id": 5, "name": "Odd"},
        {"id": "222", "name": "Other"}])")}});
    app.set("get_snapshot", ReadJson{{"result", ReadJson::parse(R"({"projects": [
        {"id": "1", "store": "google", "appId": "111", "kind": "mine"},
        {"id": "2", "store": "apple", "appId": "111", "kind": "rival"},
        {"id": "3", "store": "apple", "appId": "111", "kind": "mine"},
        {"id": "4", "store": "apple", "appId": "", "kind": "mine"}]})")}});
    const auto found =
        app.run("search_store", {{"store", "apple"}, {"term", "notes"}, {"country", "us"}});
    ASSERT_TRUE(found);
    const ReadJson& results = found->at("results");
    ASSERT_EQ(results.size(), 3U);
    EXPECT_EQ(results[0],
              ReadJson::parse(R"({"id": "111", "name": "Notes", "ratings": 12, "url": "https://x",
                                              "trackedAs": {"kind": "rival", "projectId": "2"}})"));
    EXPECT_EQ(results[1].at("trackedAs").at("projectId"), "4");  // an id that is not a text is ""
    EXPECT_FALSE(results[2].contains("trackedAs"));
    bool sent_search = false;
    for (const auto& [method, params] : app.sent()) {
        if (method != "search_store") continue;
        sent_search = true;
        EXPECT_EQ(params,
                  ReadJson::parse(
                      R"({"country": "us", "limit": null, "store": "apple", "term": "notes"})"));
    }
    EXPECT_TRUE(sent_search);

    app.set("get_snapshot", read_app_error("storage", "storage failure"));
    const auto unmarked = app.run("search_store", {{"store", "apple"}, {"term", "notes"}});
    ASSERT_TRUE(unmarked);
    EXPECT_FALSE(unmarked->at("results").at(0).contains("trackedAs"));
    app.set("search_store", read_app_error("rate_limited", "slow down"));
    EXPECT_FALSE(app.run("search_store", {{"store", "apple"}, {"term", "notes"}}));
}

TEST(ReadToolsTest, ConsoleAppsKeepTheAccountsOfTheStoreAsked) {
    ReadToolApp app;
    app.set("console_accounts", ReadJson{{"result", ReadJson::parse(R"([
        {"id": "a", "store": "apple", "note": null}, {"id": "g", "store": "google"}, {"id": "n"}])")}});
    app.set("console_apps",
            ReadJson{{"result", ReadJson::parse(R"({"apps": [{"id": "x", "gone": null}]})")}});
    const auto apple = app.run("list_console_apps", {{"store", "apple"}});
    ASSERT_TRUE(apple);
    EXPECT_EQ(
        *apple,
        ReadJson::parse(
            R"({"accounts": [{"id": "a", "store": "apple"}], "apps": {"apps": [{"id": "x"}]}})"));
    const auto any = app.run("list_console_apps", ReadJson::object());
    ASSERT_TRUE(any);
    EXPECT_EQ(any->at("accounts"), ReadJson::parse(R"([{"id": "n"}])"));

    app.set("console_apps", read_app_error("console_error", "apps failed"));
    const auto apps_failed = app.run("list_console_apps", ReadJson::object());
    ASSERT_FALSE(apps_failed);
    EXPECT_EQ(apps_failed.error().api.message, "apps failed");
    app.set("console_accounts", read_app_error("storage", "accounts failed"));
    const auto both_failed = app.run("list_console_apps", ReadJson::object());
    ASSERT_FALSE(both_failed);
    EXPECT_EQ(both_failed.error().api.message, "accounts failed");
}

TEST(ReadToolsTest, StatusAndThreadReadsAreCondensed) {
    ReadToolApp app;
    app.set("popularity_status",
            ReadJson{{"result", ReadJson::parse(R"([{"source": "apple_ads", "error": null}])")}});
    const auto sources = app.run("get_popularity_status", ReadJson::object());
    ASSERT_TRUE(sources);
    EXPECT_EQ(*sources, ReadJson::parse(R"({"sources": [{"source": "apple_ads"}]})"));

    app.set("list_markets",
            ReadJson{{"result", ReadJson::parse(R"([{"country": "us", "featured": true},
                                                                   {"country": "de", "featured": false}])")}});
    const auto featured = app.run("list_markets", {{"store", "apple"}, {"featuredOnly", true}});
    ASSERT_TRUE(featured);
    EXPECT_EQ(featured->at("markets").size(), 1U);
    const auto all = app.run("list_markets", {{"store", "apple"}, {"featuredOnly", "true"}});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->at("markets").size(), 2U);

    ReadJson messages = ReadJson::array();
    for (int i = 0; i < 15; ++i)
        messages.push_back({{"id", std::to_string(i)}, {"role", "user"}, {"text", "hi"}});
    app.set("get_assistant", ReadJson{{"result", {{"projectId", "p"}, {"messages", messages}}}});
    const auto thread = app.run("get_assistant_thread", {{"projectId", "p"}, {"lastMessages", 2}});
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->at("messages").size(), 2U);
    EXPECT_EQ(app.sent().back().second, (ReadJson{{"projectId", "p"}, {"scope", nullptr}}));
}

TEST(ReadToolsTest, JoinedRequestsShareOneConnectionAndBothFinish) {
    ReadToolApp app;
    app.set("fails", read_app_error("not_found", "gone"));
    auto [failed, answered] =
        bridge_join(app.bridge(), {"fails", ReadJson::object()}, {"works", {{"x", 1}}}, 5s);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().api.code, "not_found");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->at("params"), (ReadJson{{"x", 1}}));
    EXPECT_EQ(app.app().connection_count(), 1);
    EXPECT_EQ(app.app().auth_count(), 1);
}

TEST(ReadToolsTest, DispatcherOffersTheCallToTheReadTools) {
    ReadToolApp app;
    const auto outcome = call_tool(app.bridge(), "get_next_version", {{"projectId", "p"}});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->at("echo"), "next_version");
    const auto unclaimed = call_tool(app.bridge(), "get_audit", {{"projectId", "p"}});
    ASSERT_FALSE(unclaimed);
    EXPECT_EQ(tool_error_result(unclaimed.error())["error"]["message"], "no handler for get_audit");
}

}  // namespace
}  // namespace vorlaquin::mcp
