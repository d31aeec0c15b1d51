#include <future>
#include <stop_token>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../store-google/tests/play_fixture.hpp"
#include "engine_fixture.hpp"
#include "vorlaquin/base/local_day.hpp"
#include "vorlaquin/engine/stores/store_clients.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-apple/hints.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::engine {
namespace {

using nlohmann::json;
using store_google::testing::data_block;
using store_google::testing::details_data;
using store_google::testing::details_record;
using store_google::testing::main_item;
using store_google::testing::page_with;
using store_google::testing::RecordSpec;
using store_google::testing::search_data;
using testkit::fake_json;
using testkit::fake_text;
using AppIds = std::vector<std::string>;

constexpr std::string_view kSearchPath = "/search-host/WebObjects/MZStore.woa/wa/search";
constexpr std::string_view kLookupPath = "/itunes-host/lookup";
constexpr std::string_view kItunesSearchPath = "/itunes-host/search";
constexpr std::string_view kPlaySearchPath = "/store/search";
constexpr std::string_view kPlayDetailsPath = "/store/apps/details";

std::string id_text(int n) {
    return std::to_string(n);
}

// An App Store web search answer: `ids` in the software bubble, records for `described`.
std::string web_search_answer(const AppIds& ids, const AppIds& described) {
    json bubble_results = json::array();
    for (const auto& id : ids) bubble_results.push_back({{"id", id}});
    json lockups = json::object();
    for (const auto& id : described) lockups[id] = {{"id", id}, {"name", "Page " + id}};
    return json{{"pageData", {{"bubbles", {{{"name", "software"}, {"results", bubble_results}}}}}},
                {"storePlatformData", {{"native-search-lockup", {{"results", lockups}}}}}}
        .dump();
}

std::string itunes_answer(const AppIds& ids) {
    json results = json::array();
    for (const auto& id : ids) {
        results.push_back({{"wrapperType", "software"},
                           {"kind", "software"},
                           {"trackId", std::stoll(id)},
                           {"trackName", "Looked up " + id}});
    }
    return json{{"resultCount", results.size()}, {"results", results}}.dump();
}

std::string play_search_page(const std::vector<std::pair<std::string, std::string>>& apps) {
    std::vector<Json> items;
    for (const auto& [id, name] : apps) items.push_back(main_item(details_record({id, name}), id));
    return page_with({data_block("ds:4", search_data(items))});
}

std::string play_details_page(const std::string& id, const std::string& name) {
    return page_with({data_block("ds:5", details_data(details_record(RecordSpec{id, name})))});
}

AppIds ids_of(const std::vector<AppSummary>& apps) {
    AppIds out;
    for (const auto& a : apps) out.push_back(a.id);
    return out;
}

std::string query_param(const testkit::RecordedRequest& r, std::string_view key) {
    const std::string q = r.query();
    const std::string needle = std::string(key) + "=";
    for (std::size_t at = 0; at <= q.size();) {
        const std::size_t amp = q.find('&', at);
        const std::string piece =
            q.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        if (piece.starts_with(needle)) return piece.substr(needle.size());
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return "<absent>";
}

struct StoreSearchTest : ::testing::Test {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    netkit::HttpClient http = store_google::testing::test_http_client(clock);
    std::shared_ptr<Engine> engine;

    void SetUp() override {
        EngineConfig config;
        config.db = testing::memory_db();
        config.clock_override = clock;
        config.secrets = std::make_shared<KeychainSecretStore>(std::make_shared<MemoryKeychain>());
        config.pump_interval = std::chrono::hours(1);
        config.http = http;
        store_apple::AppStoreConfig apple;
        apple.search_base = server.base_url() + "/search-host";
        apple.itunes_base = server.base_url() + "/itunes-host";
        config.app_store = std::make_shared<const store_apple::AppStoreClient>(
            store_apple::new_store_apple_client(http, apple));
        auto play = std::make_shared<store_google::PlayStoreConfig>();
        play->base_url = server.base_url() + "/";
        play->use_rpc = false;
        config.play_store_settings = play;
        auto built = new_engine(std::move(config));
        ASSERT_TRUE(built) << built.error().message;
        engine = std::move(*built);
    }
    const StoreClients& clients() const { return engine->store_clients; }
};

// The job's stop reaches the lookup that completes an App Store page: the search ends at once and
// the lookup gate is free for the next caller.
TEST_F(StoreSearchTest, AStopEndsASearchWhoseLookupNeverAnswers) {
    server.enqueue("GET", kSearchPath, fake_json(web_search_answer({"1", "2"}, {"1"})));
    server.hold("GET", kLookupPath);
    std::stop_source stop;
    auto pending = std::async(std::launch::async, [&] {
        return store_search(clients(), Store::apple, "us", "notes", stop.get_token());
    });
    ASSERT_TRUE(server.wait_for_requests(2, std::chrono::seconds(5)));
    const auto asked = std::chrono::steady_clock::now();
    stop.request_stop();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    auto stopped = pending.get();
    ASSERT_FALSE(stopped);
    EXPECT_FALSE(stopped.error().throttled);
    EXPECT_NE(stopped.error().error.message.find("request cancelled"), std::string::npos)
        << stopped.error().error.message;

    server.release("GET", kLookupPath);
    server.enqueue("GET", kLookupPath, fake_json(itunes_answer({"2"})));
    auto next = std::async(std::launch::async,
                           [&] { return fetch_app_details(clients(), Store::apple, "2", "us"); });
    ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto details = next.get();
    ASSERT_TRUE(details) << details.error().message;
    EXPECT_EQ(details->name, "Looked up 2");
}

TEST_F(StoreSearchTest, AppStorePageIsCompletedForItsLeadingResultsInPageOrder) {
    AppIds page_ids;
    for (int i = 1; i <= 120; ++i) page_ids.push_back(id_text(i));
    AppIds described;  // 30 of the first 50: the odd ids up to 59
    for (int i = 1; described.size() < 30; i += 2) described.push_back(id_text(i));
    AppIds looked_up;  // every missing leading id but 50, which the lookup does not know
    for (int i = 2; i < 50; i += 2) looked_up.push_back(id_text(i));
    server.enqueue("GET", kSearchPath, fake_json(web_search_answer(page_ids, described)));
    server.enqueue("GET", kLookupPath, fake_json(itunes_answer(looked_up)));

    auto serp = store_search(clients(), Store::apple, " US ", "  notes app ");
    ASSERT_TRUE(serp) << serp.error().error.message;
    EXPECT_EQ(serp->phrase, "notes app");
    EXPECT_EQ(serp->store, Store::apple);
    EXPECT_EQ(serp->country, "us");
    EXPECT_EQ(serp->result_ids, page_ids);
    AppIds want;
    for (int i = 1; i < 50; ++i) want.push_back(id_text(i));
    EXPECT_EQ(ids_of(serp->results), want) << "50 is known to neither and left out";
    EXPECT_EQ(serp->results[0].name, "Page 1");
    EXPECT_EQ(serp->results[1].name, "Looked up 2");
    EXPECT_EQ(serp->checked_at, clock->now());
    EXPECT_EQ(serp->day, system_local_day(clock->now())) << "the local date, as Google Play's";
    EXPECT_EQ(serp->details_cached, 1u);

    const auto searches = server.requests_to(kSearchPath);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].query(), "clientApplication=Software&media=software&term=notes+app");
    EXPECT_EQ(searches[0].header("X-Apple-Store-Front"),
              *store_apple::store_front_header(*rules::find_market(Store::apple, "us")));
    const auto lookups = server.requests_to(kLookupPath);
    ASSERT_EQ(lookups.size(), 1u);
    AppIds asked;
    for (int i = 2; i <= 50; i += 2) asked.push_back(id_text(i));
    std::string joined;
    for (const auto& id : asked) joined += (joined.empty() ? "" : "%2C") + id;
    EXPECT_EQ(query_param(lookups[0], "id"), joined) << "the 20 leading ids the page lacks";

    // The page's records now answer look-ups without a request.
    auto details = fetch_app_details(clients(), Store::apple, "7", "us");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->name, "Page 7");
    EXPECT_EQ(server.requests_to(kLookupPath).size(), 1u);
}

TEST_F(StoreSearchTest, RefusalsBeforeAnyRequest) {
    struct Case {
        Store store;
        std::string country;
        std::string phrase;
        std::string message;
    } cases[] = {
        {Store::apple, "xx", "notes", "unknown market \"xx\""},
        {Store::google, " zz ", "notes", "unknown market \" zz \""},
        {Store::apple, "us", "   ", "invalid input: search phrase is empty"},
    };
    for (const auto& c : cases) {
        auto got = store_search(clients(), c.store, c.country, c.phrase);
        ASSERT_FALSE(got) << c.message;
        EXPECT_FALSE(got.error().throttled);
        EXPECT_EQ(got.error().error, api_error(codes::invalid_input, c.message));
    }
    auto details = fetch_app_details(clients(), Store::google, "com.a.b", "xx");
    ASSERT_FALSE(details);
    EXPECT_EQ(details.error(), api_error(codes::invalid_input, "unknown market \"xx\""));
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(StoreSearchTest, ThrottlingIsItsOwnOutcomeAndServerErrorsFail) {
    struct Case {
        Store store;
        unsigned status;
        bool throttled;
        std::string code;
    } cases[] = {
        {Store::apple, 429, true, "rate_limited"},
        {Store::apple, 500, false, "store_error"},
        {Store::google, 429, true, "rate_limited"},
        {Store::google, 404, false, "store_error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(store_wire_name(c.store)) + " " + std::to_string(c.status));
        const std::string path(c.store == Store::apple ? kSearchPath : kPlaySearchPath);
        server.set_default("GET", path, fake_text(c.status, "no"));
        auto got = store_search(clients(), c.store, "us", "notes");
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().throttled, c.throttled);
        EXPECT_EQ(got.error().error.code, c.code);
    }
}

TEST_F(StoreSearchTest, GooglePlaySearchUsesTheMarketLanguage) {
    server.enqueue("GET", kPlaySearchPath,
                   fake_text(200, play_search_page({{"com.a.b", "Notes"}}), "text/html"));
    auto serp = store_search(clients(), Store::google, "de", "notizen");
    ASSERT_TRUE(serp) << serp.error().error.message;
    EXPECT_EQ(serp->store, Store::google);
    EXPECT_EQ(serp->result_ids, (AppIds{"com.a.b"}));
    const auto pages = server.requests_to(kPlaySearchPath);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(query_param(pages[0], "hl"), rules::find_market(Store::google, "de")->searchLanguage);
    EXPECT_EQ(query_param(pages[0], "gl"), "DE");
}

TEST_F(StoreSearchTest, UnknownAppStoreAppIsNotFound) {
    server.enqueue("GET", kLookupPath, fake_json(itunes_answer({})));
    auto got = fetch_app_details(clients(), Store::apple, "123", "us");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), api_error(codes::not_found, "App Store app 123 not found"));
}

TEST_F(StoreSearchTest, FinderAnswersAKnownIdAloneAndSearchesTheTextOtherwise) {
    // "2048" is an existing app: answered alone, without a text search.
    server.enqueue("GET", kLookupPath, fake_json(itunes_answer({"2048"})));
    auto known = search_apps(clients(), Store::apple, "2048", "us", 10);
    ASSERT_TRUE(known) << known.error().message;
    EXPECT_EQ(ids_of(*known), (AppIds{"2048"}));
    EXPECT_TRUE(server.requests_to(kItunesSearchPath).empty());

    // A link to an app that no longer exists: the link text is searched.
    const std::string link = "https://apps.apple.com/gb/app/gone/id555";
    server.enqueue("GET", kLookupPath, fake_json(itunes_answer({})));
    server.enqueue("GET", kItunesSearchPath, fake_json(itunes_answer({"7", "8", "9"})));
    auto searched = search_apps(clients(), Store::apple, link, "us", 2);
    ASSERT_TRUE(searched) << searched.error().message;
    EXPECT_EQ(ids_of(*searched), (AppIds{"7", "8"}));
    const auto lookups = server.requests_to(kLookupPath);
    EXPECT_EQ(query_param(lookups.back(), "country"), "gb") << "the link's country";
    const auto texts = server.requests_to(kItunesSearchPath);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(query_param(texts[0], "country"), "us");
    EXPECT_EQ(query_param(texts[0], "entity"), "software");
    EXPECT_EQ(query_param(texts[0], "limit"), "2");
}

TEST_F(StoreSearchTest, AppStoreTextSearchLimits) {
    struct Case {
        std::uint32_t limit;
        std::string sent;
        std::size_t kept;
    } cases[] = {{200, "200", 3}, {250, "200", 3}, {0, "1", 0}, {2, "2", 2}};
    for (const auto& c : cases) {
        server.enqueue("GET", kItunesSearchPath, fake_json(itunes_answer({"1", "2", "3"})));
        auto got = search_apps(clients(), Store::apple, "notes", "us", c.limit);
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(got->size(), c.kept) << c.limit;
        EXPECT_EQ(query_param(server.requests_to(kItunesSearchPath).back(), "limit"), c.sent);
    }
    auto blank = search_apps(clients(), Store::apple, "  ", "us", 5);
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error(),
              api_error(codes::invalid_input, "invalid input: search term is empty"));
    auto bad_country = search_apps(clients(), Store::apple, "notes", "usa", 5);
    ASSERT_FALSE(bad_country);
    EXPECT_EQ(bad_country.error(),
              api_error(codes::invalid_input, "invalid input: invalid country code 'usa'"));
}

TEST_F(StoreSearchTest, GooglePlayFinderTakesAPackageAloneAndSearchesInEnglish) {
    server.enqueue("GET", kPlayDetailsPath,
                   fake_text(200, play_details_page("com.ex.notes", "Ex Notes"), "text/html"));
    auto one = search_apps(clients(), Store::google, "com.ex.notes", "us", 50);
    ASSERT_TRUE(one) << one.error().message;
    EXPECT_EQ(ids_of(*one), (AppIds{"com.ex.notes"}));
    EXPECT_TRUE(server.requests_to(kPlaySearchPath).empty());

    server.enqueue(
        "GET", kPlaySearchPath,
        fake_text(200, play_search_page({{"com.a.b", "A"}, {"com.c.d", "C"}}), "text/html"));
    auto listed = search_apps(clients(), Store::google, "notizen", " DE ", 1);
    ASSERT_TRUE(listed) << listed.error().message;
    EXPECT_EQ(ids_of(*listed), (AppIds{"com.a.b"}));
    const auto pages = server.requests_to(kPlaySearchPath);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(query_param(pages[0], "hl"), "en");
    EXPECT_EQ(query_param(pages[0], "gl"), "DE");
}

}  // namespace
}  // namespace vorlaquin::engine
