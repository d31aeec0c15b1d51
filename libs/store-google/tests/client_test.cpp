#include "vorlaquin/store-google/client.hpp"

#include <gtest/gtest.h>

#include "play_fixture.hpp"
#include "vorlaquin/store-google/rpc_calls.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace testing;

constexpr std::string_view kBatch = "/_/PlayStoreUi/data/batchexecute";
constexpr std::string_view kSearchPage = "/store/search";
constexpr std::string_view kDetailsPage = "/store/apps/details";

Json search_results(const std::vector<std::pair<std::string, std::string>>& apps) {
    std::vector<Json> items;
    for (const auto& [id, name] : apps) {
        RecordSpec spec{id, name};
        items.push_back(main_item(details_record(spec), id));
    }
    return search_data(items);
}

// Search data whose one item carries no card: the store found nothing.
Json no_results() {
    return search_data({Json::array({nullptr, nullptr, nullptr, Json::array({"no results"})})});
}

std::string search_page(const Json& data) {
    return page_with({data_block("ds:4", data)});
}

std::string details_page(const RecordSpec& spec) {
    return page_with({data_block("ds:5", details_data(details_record(spec)))});
}

struct PlaySearchTest : PlayFixture {
    testkit::LogCapture log;

    std::vector<std::string> ids_of(const std::vector<AppSummary>& apps) {
        std::vector<std::string> ids;
        for (const auto& a : apps) ids.push_back(a.id);
        return ids;
    }
};

TEST_F(PlaySearchTest, RpcResultsNeedNoPage) {
    const Json data = search_results({{"com.one", "Photo Editor"}, {"com.two", "Snap"}});
    server.enqueue("POST", kBatch,
                   testkit::fake_text(200, rpc_answer({wrb("lGYRle", data)}), "application/json"));
    auto client = make_client();
    auto serp = play_search(client, " Us ", "en", "photo editor");
    ASSERT_TRUE(serp) << display_store_google_error(serp.error());
    EXPECT_EQ(serp->phrase, "photo editor");
    EXPECT_EQ(serp->country, "us");
    EXPECT_EQ(serp->store, Store::google);
    EXPECT_EQ(serp->result_ids, (std::vector<std::string>{"com.one", "com.two"}));
    EXPECT_EQ(serp->results[0].name, "Photo Editor");
    EXPECT_EQ(serp->checked_at, clock->now());
    EXPECT_EQ(serp->details_missing, 2u) << "both are in the top 10 and nothing is cached";
    EXPECT_EQ(
        serp->details_cached + serp->details_skipped + serp->details_fetched + serp->details_failed,
        0u);
    EXPECT_TRUE(server.requests_to(kSearchPage).empty());
    const auto rpc = server.requests_to(kBatch);
    ASSERT_EQ(rpc.size(), 1u);
    EXPECT_NE(rpc[0].target.find("rpcids=lGYRle&hl=en&gl=US&"), std::string::npos);
}

TEST_F(PlaySearchTest, EmptyRpcListReadsTheSearchPage) {
    server.enqueue("POST", kBatch,
                   testkit::fake_text(200, rpc_answer({wrb("lGYRle", no_results())})));
    server.enqueue("POST", kBatch,
                   testkit::fake_text(200, rpc_answer({wrb("lGYRle", no_results())})));
    const Json page = search_results({{"com.page.app", "From the page"}});
    server.enqueue("GET", kSearchPage, testkit::fake_text(200, search_page(page), "text/html"));
    server.enqueue("GET", kSearchPage,
                   testkit::fake_text(200, search_page(no_results()), "text/html"));
    auto client = make_client();

    auto apps = search_apps(client, "de", "de-DE", "foto bearbeiten");
    ASSERT_TRUE(apps) << display_store_google_error(apps.error());
    EXPECT_EQ(ids_of(*apps), (std::vector<std::string>{"com.page.app"}));
    const auto pages = server.requests_to(kSearchPage);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].target, "/store/search?q=foto+bearbeiten&c=apps&hl=de-DE&gl=DE");
    EXPECT_EQ(log.with_message("search RPC found nothing; checking the page").size(), 1u);

    auto serp = play_search(client, "us", "en", "nothing");
    ASSERT_TRUE(serp);
    EXPECT_TRUE(serp->result_ids.empty());
    EXPECT_TRUE(serp->results.empty());
    EXPECT_EQ(serp->details_cached + serp->details_skipped + serp->details_missing +
                  serp->details_fetched + serp->details_failed,
              0u);
}

TEST_F(PlaySearchTest, RefusedRpcSlowsThePacerOnceAndUsesThePage) {
    server.enqueue("POST", kBatch,
                   testkit::fake_text(200, rpc_answer({wrb("lGYRle", std::nullopt)})));
    server.enqueue("GET", kSearchPage,
                   testkit::fake_text(200, search_page(search_results({{"a.b", "AB"}}))));
    auto client = make_client();
    auto apps = search_apps(client, "us", "en", "ab");
    ASSERT_TRUE(apps);
    EXPECT_EQ(ids_of(*apps), (std::vector<std::string>{"a.b"}));
    EXPECT_EQ(client.pacer().counts().refusals, 1u);
    auto events = log.with_message("search RPC refused; using the page");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "store_google::fetch");
    EXPECT_EQ(*events[0].field("error"),
              "Google Play parse error: Play refused RPC lGYRle (code -1)");
}

TEST_F(PlaySearchTest, UnreadableOrFailedRpcUsesThePageWithoutSlowingDown) {
    server.enqueue("POST", kBatch, testkit::fake_text(200, "<html>consent</html>", "text/html"));
    server.enqueue("POST", kBatch, testkit::fake_text(404, "gone"));
    server.set_default("GET", kSearchPage,
                       testkit::fake_text(200, search_page(search_results({{"a.b", "AB"}}))));
    auto client = make_client();
    for (int i = 0; i < 2; ++i) {
        auto apps = search_apps(client, "us", "en", "ab");
        ASSERT_TRUE(apps) << i;
        EXPECT_EQ(apps->size(), 1u);
    }
    EXPECT_EQ(log.with_message("search RPC failed; using the page").size(), 2u);
    EXPECT_EQ(client.pacer().counts().refusals, 0u);
}

TEST_F(PlaySearchTest, BlockedRpcFailsWithoutReadingThePage) {
    const std::string block_pages[] = {
        "<html>Our systems have detected unusual traffic from your network. /sorry/</html>",
        "<html><div class=\"g-recaptcha\" data-sitekey=\"x\"></div></html>",
    };
    auto client = make_client();
    for (const auto& body : block_pages) {
        server.enqueue("POST", kBatch, testkit::fake_text(200, body, "text/html"));
        auto serp = play_search(client, "us", "en", "photo");
        ASSERT_FALSE(serp);
        EXPECT_TRUE(serp.error().is_blocked());
        EXPECT_EQ(
            display_store_google_error(serp.error()),
            netkit::display_net_error(netkit::NetError::blocked(200, netkit::Duration{300'000})));
    }
    server.enqueue("POST", kBatch, testkit::fake_text(429, "slow down"));
    EXPECT_TRUE(play_search(client, "us", "en", "photo").error().is_blocked());
    EXPECT_TRUE(server.requests_to(kSearchPage).empty());
}

TEST_F(PlaySearchTest, RpcSwitchOffReadsOnlyThePage) {
    server.set_default("GET", kSearchPage,
                       testkit::fake_text(200, search_page(search_results({{"a.b", "AB"}}))));
    auto client = make_client(false);
    auto serp = play_search(client, "us", "en", "ab");
    ASSERT_TRUE(serp);
    EXPECT_EQ(serp->result_ids, (std::vector<std::string>{"a.b"}));
    EXPECT_TRUE(server.requests_to(kBatch).empty());
}

struct PlayAppDetailsTest : PlayFixture {};

TEST_F(PlayAppDetailsTest, ReadsThePageOnceAndServesTheCache) {
    server.set_default("GET", kDetailsPage,
                       testkit::fake_text(200, details_page({"com.ex.app", "Example"})));
    PlayStoreConfig c = config();
    c.base_url = server.base_url() + "//";
    auto client = new_store_google_client(
        http, c, std::make_shared<netkit::Pacer>(c.pacing, http.shared_clock()), persistent);

    auto first = play_app_details(client, "com.ex.app", " Us ", "EN");
    ASSERT_TRUE(first) << display_store_google_error(first.error());
    EXPECT_EQ(first->app.name, "Example");
    auto again = play_app_details(client, "com.ex.app", "us", "EN");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    ASSERT_TRUE(play_app_details(client, "com.ex.app", "us", "en"));

    const auto requests = server.requests_to(kDetailsPage);
    ASSERT_EQ(requests.size(), 2u) << "EN and en are cached apart";
    EXPECT_EQ(requests[0].target, "/store/apps/details?id=com.ex.app&hl=EN&gl=US");
    EXPECT_EQ(persistent->details.size(), 1u);
    EXPECT_EQ(persistent->texts.size(), 1u) << "the text row's language is normalized";
}

TEST_F(PlayAppDetailsTest, StaleRecordIsRemovedEvenWhenTheRefetchFails) {
    server.enqueue("GET", kDetailsPage, testkit::fake_text(200, details_page({"a.b", "AB"})));
    server.enqueue("GET", kDetailsPage, testkit::fake_text(500, "boom"));
    server.set_default("GET", kDetailsPage, testkit::fake_text(404, "no such app"));
    PlayStoreConfig c = config();
    auto client = default_store_google_client(http, c);
    ASSERT_TRUE(play_app_details(client, "a.b", "us", "en"));
    clock->advance(std::chrono::hours{24});

    auto failed = play_app_details(client, "a.b", "us", "en");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, PlayStoreError::Kind::NotFound) << "500 retried, then 404";
    EXPECT_EQ(display_store_google_error(failed.error()), "Google Play has no app or page for a.b");
    EXPECT_EQ(client.record_cache().size(), 0u);
}

TEST_F(PlayAppDetailsTest, ServerErrorsAndBadPagesAreErrors) {
    server.set_default("GET", kDetailsPage, testkit::fake_text(500, "boom"));
    auto client = make_client();
    auto failed = play_app_details(client, "a.b", "us", "en");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, PlayStoreError::Kind::Http);
    EXPECT_TRUE(display_store_google_error(failed.error()).starts_with("HTTP 500 from"));

    server.set_default("GET", kDetailsPage, testkit::fake_text(200, "<html>consent</html>"));
    auto unreadable = play_app_details(client, "a.b", "us", "en");
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().parse, PlayParseError::no_data_blocks("details"));
    EXPECT_EQ(client.record_cache().size(), 0u);
}

}  // namespace
}  // namespace vorlaquin::store_google
