// The read-only query commands: the frame's argument rules as these commands meet them, and the
// result forms of the commands built so far.
#include <nlohmann/json.hpp>

#include "support/ui_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/secret_store.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::desktop::testing {
namespace {

using nlohmann::json;

class QueryCommandsTest : public UiCallFixture {};

std::string accented(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += "\u00e9";
    return out;
}

TEST_F(QueryCommandsTest, ArgumentsAreReadInOrderAndOnlyTheFirstFailureIsReported) {
    commands.set_body("search_store", echo_body);
    commands.set_body("get_board", echo_body);
    commands.set_body("get_term", echo_body);
    struct Case {
        std::string command;
        std::string args;  // JSON text, sent as is
        std::string outcome;
    };
    const Case cases[] = {
        {"get_board", R"({"projectId":5})",
         R"("projectId": invalid type: integer `5`, expected a string)"},
        {"get_board", R"(["7"])", R"("projectId" is required)"},
        {"get_board", R"({"projectId":"abc"})", R"({"projectId":"abc"})"},
        {"get_board", R"({"projectId":"-5"})", R"({"projectId":"-5"})"},
        {"get_term", R"({"projectId":"1","keywordId":5,"market":"usa"})",
         R"("keywordId": invalid type: integer `5`, expected a string)"},
        {"search_store",
         R"({"store":"apple","term":")" + accented(300) + R"(","country":"us"})",
         json({{"store", "apple"}, {"term", accented(300)}, {"country", "us"}}).dump()},
        {"search_store",
         R"({"store":"apple","term":")" + accented(301) + R"(","country":"us"})",
         R"("term" is longer than 300 characters)"},
        {"search_store", R"({"store":"apple","term":"   ","country":"usa"})",
         R"("term" is required)"},
        {"search_store", R"({"store":"apple","term":"chess","country":"usa"})",
         R"("country" is longer than 2 characters)"},
        {"search_store", R"({"store":"apple","term":"chess","country":"us","limit":null})",
         R"({"store":"apple","term":"chess","country":"us"})"},
    };
    for (const auto& c : cases) {
        const UiAnswer a = call(c.command, c.args);
        const std::string got = a.ok ? json::parse(a.json).dump() : message_of(a);
        const std::string expected =
            c.outcome.starts_with("{") ? json::parse(c.outcome).dump() : c.outcome;
        EXPECT_EQ(got, expected) << c.command << " " << c.args.substr(0, 80);
    }
}

TEST_F(QueryCommandsTest, ListMarketsGivesTheWholeCatalogueInOrder) {
    struct Case {
        const char* store;
        std::size_t count;
    };
    for (const Case& c : {Case{"apple", 175}, Case{"google", 53}}) {
        const UiAnswer a = call_json("list_markets", {{"store", c.store}});
        ASSERT_TRUE(a.ok) << a.json;
        const auto list = nlohmann::ordered_json::parse(a.json);
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.front().at("country"), "us");
        EXPECT_EQ(list.front().begin().key(), "store");
        for (const auto& market : list) {
            EXPECT_EQ(market.size(), 18u);
            EXPECT_EQ(market.at("store"), c.store);
            if (std::string(c.store) == "google") {
                EXPECT_NE(market.at("country"), "cn");
                EXPECT_TRUE(market.at("appleStorefrontId").is_null());
                EXPECT_TRUE(market.at("keywordLocale").is_null());
            }
        }
    }
    const UiAnswer apple = call_json("list_markets", {{"store", "apple"}});
    EXPECT_NE(apple.json.find(R"("potential":10.0})"), std::string::npos);
    EXPECT_EQ(message_of(call_json("list_markets", json::object())), R"("store" is required)");
    EXPECT_EQ(message_of(call_json("list_markets", {{"store", "amazon"}})),
              R"("store": unknown variant `amazon`, expected `apple` or `google`)");
}

}  // namespace
}  // namespace vorlaquin::desktop::testing

namespace vorlaquin::desktop::testing {
namespace {

constexpr std::string_view kQuerySearchPath = "/itunes-host/search";
constexpr std::string_view kQueryLookupPath = "/itunes-host/lookup";

// `count` App Store apps; the first one's icon is on `first_icon`.
std::string query_search_answer(int count, const std::string& first_icon) {
    json results = json::array();
    for (int i = 0; i < count; ++i) {
        json app = {{"wrapperType", "software"},
                    {"kind", "software"},
                    {"trackId", 1000 + i},
                    {"trackName", "App " + std::to_string(i)},
                    {"averageUserRating", 4.66},
                    {"userRatingCount", 12},
                    {"trackViewUrl", "https://apps.apple.com/us/app/id" + std::to_string(1000 + i)}};
        if (i == 0) app["artworkUrl100"] = first_icon;
        results.push_back(app);
    }
    return json{{"resultCount", results.size()}, {"results", results}}.dump();
}

// The UI commands over an engine whose App Store client asks a fake server on 127.0.0.1.
class StoreSearchCommandTest : public UiCallFixture {
  protected:
    void SetUp() override {
        auto conn = storage::Connection::open_memory();
        ASSERT_TRUE(conn);
        auto db = storage::open_and_migrate(std::move(*conn), std::nullopt);
        ASSERT_TRUE(db);
        engine::EngineConfig config;
        config.db = std::move(*db);
        config.secrets = std::make_shared<engine::KeychainSecretStore>(
            std::make_shared<engine::MemoryKeychain>());
        config.pump_interval = std::chrono::hours(1);
        netkit::HttpClientConfig http_config;
        http_config.proxy = netkit::ProxySetting::off();
        auto http = netkit::build_http_client(http_config);
        ASSERT_TRUE(http);
        config.http = *http;
        store_apple::AppStoreConfig apple;
        apple.search_base = server.base_url() + "/search-host";
        apple.itunes_base = server.base_url() + "/itunes-host";
        config.app_store = std::make_shared<const store_apple::AppStoreClient>(
            store_apple::new_store_apple_client(*http, apple));
        auto built = engine::new_engine(std::move(config));
        ASSERT_TRUE(built) << built.error().message;
        auto backend = std::make_shared<Backend>();
        backend->engine = std::move(*built);
        managed.manage(std::make_shared<AppState>(backend));
    }

    testkit::FakeHttpServer server;
};

TEST_F(StoreSearchCommandTest, TheLimitIsBoundedAndTheAppsAreWrittenInTheirForm) {
    struct Case {
        json limit;
        std::size_t given;
    };
    for (const Case& c : {Case{nullptr, 10}, Case{0, 1}, Case{500, 200}}) {
        server.enqueue("GET", kQuerySearchPath,
                       testkit::fake_json(query_search_answer(250, "https://evil.example/a.png")));
        json args = {{"store", "apple"}, {"term", "fitness"}, {"country", "US"}};
        if (!c.limit.is_null()) args["limit"] = c.limit;
        const UiAnswer a = call_json("search_store", args);
        ASSERT_TRUE(a.ok) << a.json;
        const auto apps = nlohmann::ordered_json::parse(a.json);
        ASSERT_EQ(apps.size(), c.given);
        EXPECT_EQ(apps[0].begin().key(), "store");
        EXPECT_EQ(apps[0].size(), 11u);
        EXPECT_TRUE(apps[0].at("iconUrl").is_null()) << "an icon on a foreign host is dropped";
        EXPECT_EQ(apps[0].at("rating").dump(), "4.7");
    }
}

TEST_F(StoreSearchCommandTest, AnAppStoreLinkGivesThatOneApp) {
    server.set_default("GET", kQueryLookupPath,
                       testkit::fake_json(query_search_answer(1, "https://is1-ssl.mzstatic.com/a.png")));
    const UiAnswer a = call_json("search_store", {{"store", "apple"},
                                                  {"term", "https://apps.apple.com/us/app/id1000"},
                                                  {"country", "us"}});
    ASSERT_TRUE(a.ok) << a.json;
    const auto apps = json::parse(a.json);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].at("id"), "1000");
    EXPECT_EQ(apps[0].at("iconUrl"), "https://is1-ssl.mzstatic.com/a.png");
    EXPECT_TRUE(server.requests_to(kQuerySearchPath).empty());
}

TEST_F(StoreSearchCommandTest, AStoreFailureComesBackAsTheErrorObject) {
    server.enqueue("GET", kQuerySearchPath, testkit::fake_text(503, "down"));
    const UiAnswer a = call_json("search_store", {{"store", "apple"}, {"term", "x"}, {"country", "us"}});
    EXPECT_FALSE(a.ok);
    const auto error = json::parse(a.json);
    EXPECT_TRUE(error.contains("code"));
    EXPECT_TRUE(error.contains("message"));
}

}  // namespace
}  // namespace vorlaquin::desktop::testing
