// The read-only query commands: the frame's argument rules as these commands meet them, and the
// result forms of the commands built so far.
#include <nlohmann/json.hpp>

#include "support/ui_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/secret_store.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/terms.hpp"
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

// The board and snapshot commands over the same engine, with projects made straight in storage.
class BoardCommandTest : public StoreSearchCommandTest {
  protected:
    // A project tracking `markets` (the first is the main one) with one keyword per label.
    std::int64_t board_project(const std::vector<std::string>& markets,
                               const std::vector<std::string>& labels) {
        auto& engine = *managed.get()->backend()->engine;
        auto made = engine::with_db(engine, [&](storage::Connection& conn)
                                                -> storage::StorageResult<std::int64_t> {
            const auto now = engine.clock().now();
            auto row = storage::new_project_row(Store::apple, storage::ProjectKind::brainstorm,
                                                "Habits", markets.front());
            const auto project = VQ_TRY(storage::insert_project(conn, row, now));
            VQ_TRY(storage::replace_project_markets(conn, project.id, markets));
            for (const auto& label : labels) {
                const auto kw = VQ_TRY(storage::insert_keyword(
                    conn, project.id, label, storage::KeywordSource::manual,
                    storage::Section::idea, now));
                for (const auto& country : markets) {
                    VQ_TRY(storage::upsert_term(conn, kw.id, country, label,
                                                storage::TermSource::verbatim, now));
                }
            }
            return project.id;
        });
        EXPECT_TRUE(made.has_value()) << made.error().message;
        return made.value_or(0);
    }
};

TEST_F(BoardCommandTest, AFreshSnapshotHasEmptyListsAndTheUnsavedSettings) {
    const UiAnswer a = call_json("get_snapshot", json::object());
    ASSERT_TRUE(a.ok) << a.json;
    const auto snapshot = nlohmann::ordered_json::parse(a.json);
    EXPECT_EQ(snapshot.at("projects"), json::array());
    EXPECT_EQ(snapshot.at("folders"), json::array());
    EXPECT_EQ(snapshot.at("jobs"), json::array());
    const auto& settings = snapshot.at("settings");
    EXPECT_EQ(settings.size(), 21u);
    EXPECT_EQ(settings.begin().key(), "theme");
    EXPECT_EQ(settings.at("onboarded"), false);
    EXPECT_EQ(settings.at("defaultMarkets"), json::object());
    EXPECT_EQ(settings.at("checkSchedule"), "off");
    EXPECT_EQ(settings.at("alerts").at("threshold"), 5);
}

TEST_F(BoardCommandTest, TheBoardKeepsTheMarketOrderAndSortsCellKeys) {
    const std::int64_t id = board_project({"us", "de", "fr"}, {"habit tracker", "streaks"});
    const UiAnswer a = call_json("get_board", {{"projectId", std::to_string(id)}});
    ASSERT_TRUE(a.ok) << a.json;
    const auto board = nlohmann::ordered_json::parse(a.json);
    std::vector<std::string> keys;
    for (const auto& [key, value] : board.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"project", "markets", "sections", "competitors",
                                              "competitorsByMarket", "checkedAt", "avoid",
                                              "untrackedWords", "listingCoverage"}));
    EXPECT_EQ(board.at("project").at("markets"), json({"us", "de", "fr"}));
    EXPECT_EQ(board.at("project").at("appId"), nullptr);
    EXPECT_EQ(board.at("project").at("folderId"), nullptr);
    ASSERT_EQ(board.at("markets").size(), 3u);
    EXPECT_EQ(board.at("markets")[0].at("country"), "us");
    std::size_t rows = 0;
    for (const auto& section : board.at("sections")) {
        for (const auto& row : section.at("rows")) {
            ++rows;
            std::vector<std::string> cells;
            for (const auto& [country, cell] : row.at("cells").items()) cells.push_back(country);
            EXPECT_EQ(cells, (std::vector<std::string>{"de", "fr", "us"}));
            EXPECT_EQ(row.at("summary").at("avgVolume"), nullptr);
        }
    }
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(board.at("checkedAt"), nullptr);

    const std::string keyword = board.at("sections")[1].at("rows")[0].at("keywordId");
    const UiAnswer term = call_json(
        "get_term", {{"projectId", std::to_string(id)}, {"keywordId", keyword}, {"market", "DE"}});
    ASSERT_TRUE(term.ok) << term.json;
    const auto detail = nlohmann::ordered_json::parse(term.json);
    std::vector<std::string> detail_keys;
    for (const auto& [key, value] : detail.items()) detail_keys.push_back(key);
    EXPECT_EQ(detail_keys, (std::vector<std::string>{"projectId", "keywordId", "label", "market",
                                                     "cell", "search", "provenance", "top",
                                                     "competitors", "checkedAt", "volatility"}));
    EXPECT_EQ(detail.at("market").at("country"), "de");
    EXPECT_EQ(detail.at("search"), nullptr);
    EXPECT_EQ(detail.at("top"), json::array());
    const UiAnswer untracked = call_json(
        "get_term", {{"projectId", std::to_string(id)}, {"keywordId", keyword}, {"market", "it"}});
    EXPECT_EQ(message_of(untracked), "phrase for market it not found");

    const UiAnswer snapshot = call_json("get_snapshot", json::object());
    ASSERT_TRUE(snapshot.ok) << snapshot.json;
    const auto projects = json::parse(snapshot.json).at("projects");
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0], board.at("project"));
}

TEST_F(BoardCommandTest, TheViewsRefusalsComeBackAsTheErrorObject) {
    struct Case {
        const char* id;
        json error;
    };
    const Case cases[] = {
        {"0", {{"code", "invalid_input"}, {"message", "invalid project id \"0\""}}},
        {"abc", {{"code", "invalid_input"}, {"message", "invalid project id \"abc\""}}},
        {"404", {{"code", "not_found"}, {"message", "project 404 not found"}}},
    };
    for (const auto& c : cases) {
        const UiAnswer a = call_json("get_board", {{"projectId", c.id}});
        EXPECT_FALSE(a.ok) << c.id;
        EXPECT_EQ(json::parse(a.json), c.error) << c.id;
    }
}

}  // namespace
}  // namespace vorlaquin::desktop::testing
