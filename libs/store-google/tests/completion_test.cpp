#include "vorlaquin/store-google/completion.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "play_fixture.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace testing;

constexpr std::string_view kBatch = "/_/PlayStoreUi/data/batchexecute";
constexpr std::string_view kDetailsPage = "/store/apps/details";

std::string package(std::size_t i) {
    return "com.app" + std::to_string(i) + ".x";
}

// A search result page of `n` apps, none of which the caches know.
Serp serp_of(std::size_t n) {
    Serp serp;
    serp.phrase = "notes";
    serp.country = "us";
    for (std::size_t i = 0; i < n; ++i) {
        AppSummary app;
        app.store = Store::google;
        app.id = package(i);
        app.name = "Notes " + std::to_string(i);
        app.developer = "Card dev";
        serp.result_ids.push_back(app.id);
        serp.results.push_back(app);
    }
    return serp;
}

// How many calls a batch RPC request carried.
std::size_t calls_in(const testkit::RecordedRequest& request) {
    std::string body = request.body.substr(std::string("f.req=").size());
    std::string decoded;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '+') {
            decoded += ' ';
        } else if (body[i] == '%') {
            decoded += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += body[i];
        }
    }
    return Json::parse(decoded)[0].size();
}

// Replies to tags 1..10 that carry no payload: the store refuses each call.
std::string all_refused() {
    std::vector<Json> records;
    for (int tag = 1; tag <= 10; ++tag)
        records.push_back(wrb("Ws7gDc", std::nullopt, std::to_string(tag)));
    return rpc_answer(records);
}

// A details page whose record names no package, so it reads as the app that was asked for.
std::string anonymous_details_page() {
    Json record = details_record({"", "From the page"});
    record[77] = nullptr;
    return page_with({data_block("ds:5", details_data(record))});
}

struct CompletionTest : PlayFixture {
    testkit::LogCapture log;
};

TEST_F(CompletionTest, TwentyFiveResultsGoOutInBatchesOfAtMostTenThenToThePages) {
    server.set_default("POST", kBatch, testkit::fake_text(200, all_refused()));
    server.set_default("GET", kDetailsPage, testkit::fake_text(200, anonymous_details_page()));
    auto client = make_client();
    const Serp input = serp_of(25);

    auto done = play_details_batch(client, input, "en");
    ASSERT_TRUE(done) << display_store_google_error(done.error());

    std::vector<std::size_t> sizes;
    for (const auto& r : server.requests_to(kBatch)) {
        EXPECT_NE(r.target.find("rpcids=Ws7gDc&"), std::string::npos);
        sizes.push_back(calls_in(r));
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 3, 5, 5, 5, 5, 5, 10, 10}))
        << "10, 10 and 5, each asked again in halves";
    EXPECT_EQ(server.requests_to(kDetailsPage).size(), 25u);

    EXPECT_EQ(done->details_fetched, 25u);
    EXPECT_EQ(done->details_failed, 0u);
    EXPECT_EQ(done->details_missing, 0u);
    EXPECT_EQ(done->result_ids, input.result_ids);
    for (const auto& app : done->results) {
        EXPECT_EQ(app.developer, "Dev Co") << app.id;
        EXPECT_EQ(app.subtitle, "A fine app") << app.id;
        EXPECT_EQ(app.name, input.results[&app - done->results.data()].name);
    }
    auto refused = log.with_message("details RPC refused; slowing down and using the pages");
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(client.pacer().counts().refusals, 3u);
    EXPECT_EQ(client.details_store().fetched_total(), 25u);
    EXPECT_EQ(persistent->details.size(), 25u);

    // Everything is cached now: a second completion asks nothing.
    const std::size_t before = server.request_count();
    auto again = play_details_batch(client, input, "en");
    ASSERT_TRUE(again);
    EXPECT_EQ(server.request_count(), before);
    EXPECT_EQ(again->details_cached, 25u);
    EXPECT_EQ(again->details_fetched, 0u);
}

TEST_F(CompletionTest, OnlyTheHalfThatStaysRefusedIsReadFromThePages) {
    std::vector<Json> second_half;
    for (int i = 5; i < 10; ++i) {
        second_half.push_back(
            wrb("Ws7gDc", details_data(details_record({package(i), "RPC " + std::to_string(i)})),
                std::to_string(i - 4)));
    }
    server.enqueue("POST", kBatch, testkit::fake_text(200, all_refused()));
    server.enqueue("POST", kBatch, testkit::fake_text(200, all_refused()));
    server.enqueue("POST", kBatch, testkit::fake_text(200, rpc_answer(second_half)));
    server.set_default("GET", kDetailsPage, testkit::fake_text(200, anonymous_details_page()));
    auto client = make_client();

    auto done = play_details_batch(client, serp_of(10), "en");
    ASSERT_TRUE(done);
    const auto pages = server.requests_to(kDetailsPage);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0].target, "/store/apps/details?id=" + package(0) + "&hl=en&gl=US");
    auto refused = log.with_message("details RPC refused; slowing down and using the pages");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(*refused[0].field("apps"), "5");
    EXPECT_EQ(client.pacer().counts().refusals, 1u);
    EXPECT_EQ(done->details_fetched, 10u);
    EXPECT_EQ(done->results[0].developer, "Dev Co");
}

TEST_F(CompletionTest, PartlyAnsweredBatchKeepsTheOtherCards) {
    std::vector<Json> replies = {
        wrb("Ws7gDc", details_data(details_record({package(4), "Four"})), "5")};
    for (int tag = 1; tag <= 10; ++tag) {
        if (tag != 5) replies.push_back(wrb("Ws7gDc", std::nullopt, std::to_string(tag)));
    }
    server.enqueue("POST", kBatch, testkit::fake_text(200, rpc_answer(replies)));
    auto client = make_client();
    const Serp input = serp_of(10);

    auto done = play_details_batch(client, input, "en");
    ASSERT_TRUE(done);
    EXPECT_TRUE(server.requests_to(kDetailsPage).empty());
    EXPECT_EQ(done->details_fetched, 1u);
    EXPECT_EQ(done->details_failed, 9u);
    EXPECT_EQ(log.with_message("keeping SERP card; details fetch failed").size(), 9u);
    EXPECT_EQ(done->results[0], input.results[0]);
    EXPECT_EQ(done->results[4].developer, "Dev Co");
}

TEST_F(CompletionTest, FailedRpcFallsBackToPagesAndMissingPagesKeepCards) {
    server.set_default("POST", kBatch, testkit::fake_text(200, "<html>consent</html>"));
    server.enqueue("GET", kDetailsPage, testkit::fake_text(404, "no app"));
    server.set_default("GET", kDetailsPage, testkit::fake_text(200, anonymous_details_page()));
    auto client = make_client();

    auto done = play_details_batch(client, serp_of(3), "en");
    ASSERT_TRUE(done);
    EXPECT_EQ(log.with_message("details RPC failed; using the pages").size(), 1u);
    auto page_failed = log.with_message("details page failed");
    ASSERT_EQ(page_failed.size(), 1u);
    EXPECT_EQ(*page_failed[0].field("package"), package(0));
    EXPECT_EQ(done->details_fetched, 2u);
    EXPECT_EQ(done->details_failed, 1u);
    EXPECT_EQ(client.pacer().counts().refusals, 0u);
}

TEST_F(CompletionTest, BlockedStopsTheCompletionAndKeepsWhatWasFetched) {
    server.set_default("POST", kBatch, testkit::fake_text(200, all_refused()));
    for (int i = 0; i < 3; ++i) {
        server.enqueue("GET", kDetailsPage, testkit::fake_text(200, anonymous_details_page()));
    }
    server.set_default("GET", kDetailsPage, testkit::fake_text(429, "slow down"));
    auto client = make_client();

    auto done = play_details_batch(client, serp_of(25), "en");
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().is_blocked());
    EXPECT_EQ(done.error().net.pause, netkit::Duration{300'000});
    EXPECT_EQ(persistent->details.size(), 3u);
    std::vector<std::string> all;
    for (std::size_t i = 0; i < 25; ++i) all.push_back(package(i));
    EXPECT_EQ(client.details_store().cached_details(all).size(), 3u);
    EXPECT_EQ(client.details_store().fetched_total(), 0u);
}

TEST_F(CompletionTest, NothingMissingMakesNoRequest) {
    auto client = make_client();
    Serp serp = serp_of(12);
    serp.results[10].name = serp.results[11].name = "Calculator";
    for (std::size_t i = 0; i < 10; ++i) {
        PlayDetails record;
        record.app = serp.results[i];
        put_details(client.record_cache(), client.details_store(), record.app.id, "us", "en",
                    record);
    }
    auto done = play_details_batch(client, serp, "en");
    ASSERT_TRUE(done);
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(done->details_cached, 10u);
    EXPECT_EQ(done->details_skipped, 2u) << "results 10 and 11 do not match the phrase";
    EXPECT_EQ(done->details_fetched + done->details_failed + done->details_missing, 0u);
    EXPECT_EQ(client.details_store().cached_total(), 10u);
}

TEST_F(CompletionTest, RpcSwitchOffReadsEveryPage) {
    server.set_default("GET", kDetailsPage, testkit::fake_text(200, anonymous_details_page()));
    auto client = make_client(false);
    Serp serp = serp_of(12);
    serp.results[10].name = serp.results[11].name = "Calculator";
    auto done = play_details_batch(client, serp, "en");
    ASSERT_TRUE(done);
    EXPECT_TRUE(server.requests_to(kBatch).empty());
    EXPECT_EQ(server.requests_to(kDetailsPage).size(), 10u);
    EXPECT_EQ(done->details_fetched, 10u);
}

}  // namespace
}  // namespace vorlaquin::store_google
