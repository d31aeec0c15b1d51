#include "vorlaquin/store-apple/lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stop_token>

#include "apple_fixture.hpp"

namespace vorlaquin::store_apple {
namespace {

using namespace std::chrono_literals;
using testkit::fake_json;
using testkit::fake_text;

std::string itunes_answer(std::initializer_list<int> ids) {
    std::string items;
    for (int id : ids) {
        if (!items.empty()) items += ",";
        items += R"({"trackId":)" + std::to_string(id) + R"(,"trackName":"App )" +
                 std::to_string(id) + R"("})";
    }
    return R"({"resultCount":0,"results":[)" + items + "]}";
}

std::vector<std::string> names(const std::vector<AppSummary>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps) out.push_back(a.name);
    return out;
}

class FixedSeenApps : public SeenAppsSource {
  public:
    std::vector<AppSummary> apps;
    std::vector<std::vector<std::string>> asked;
    UtcTime last_cutoff{};
    std::vector<AppSummary> seen_apps(const std::string&, const std::vector<std::string>& ids,
                                      UtcTime cutoff) override {
        asked.push_back(ids);
        last_cutoff = cutoff;
        return apps;
    }
};

class LookupTest : public testing::AppleFixture {
  protected:
    static constexpr const char* kPath = "/itunes-host/lookup";
};

TEST_F(LookupTest, AsksOnlyUncachedIdsAndRemembersMissingOnes) {
    server.enqueue("GET", kPath, fake_json(itunes_answer({7, 999})));
    auto first = lookup_apps(client, "US", {" 7 ", "7", "8"});
    ASSERT_TRUE(first) << display_app_store_error(first.error());
    EXPECT_EQ(names(*first), std::vector<std::string>{"App 7"});
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests()[0].query(), "id=7%2C8&country=us&entity=software");

    // 7 is cached, 8 is known to be missing, 999 was cached though not asked.
    auto second = lookup_apps(client, "us", {"8", "999", "7"});
    ASSERT_TRUE(second);
    EXPECT_EQ(names(*second), (std::vector<std::string>{"App 999", "App 7"}));
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(LookupTest, EmptyListSendsNothingAndBadInputFailsFirst) {
    EXPECT_TRUE(lookup_apps(client, "us", {})->empty());
    EXPECT_EQ(display_app_store_error(lookup_apps(client, "usa", {"1"}).error()),
              "invalid input: invalid country code 'usa'");
    EXPECT_EQ(display_app_store_error(lookup_apps(client, "us", {"x"}).error()),
              "invalid input: invalid app id 'x'");
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(LookupTest, EntriesExpireAfterOneDay) {
    server.set_default("GET", kPath, fake_json(itunes_answer({5})));
    ASSERT_TRUE(lookup_apps(client, "us", {"5"}));
    clock->advance(std::chrono::hours{24} - 1ms);
    ASSERT_TRUE(lookup_apps(client, "us", {"5"}));
    EXPECT_EQ(server.request_count(), 1u);
    clock->advance(1ms);  // exactly one day old: stale
    ASSERT_TRUE(lookup_apps(client, "us", {"5"}));
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(LookupTest, SplitsMissesIntoBatchesAndKeepsEarlierBatchesOnFailure) {
    AppStoreConfig small = config();
    small.lookup_batch_size = 2;
    AppStoreClient batched = new_store_apple_client(http, small);
    server.enqueue("GET", kPath, fake_json(itunes_answer({1, 2})));
    server.enqueue("GET", kPath, testkit::fake_text(400, ""));
    auto failed = lookup_apps(batched, "us", {"1", "2", "3", "4", "5"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, AppStoreError::Kind::Http);
    EXPECT_EQ(server.request_count(), 2u);

    server.enqueue("GET", kPath, fake_json(itunes_answer({3, 4})));
    server.enqueue("GET", kPath, fake_json(itunes_answer({5})));
    auto again = lookup_apps(batched, "us", {"1", "2", "3", "4", "5"});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 5u);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].query(), "id=3%2C4&country=us&entity=software");
    EXPECT_EQ(requests[3].query(), "id=5&country=us&entity=software");
}

TEST_F(LookupTest, ServesRecentlySeenAppsWithoutARequest) {
    auto seen = std::make_shared<FixedSeenApps>();
    AppSummary shown;
    shown.id = "11";
    shown.name = "Seen in a search";
    AppSummary stray = shown;
    stray.id = "12";  // not asked: ignored
    seen->apps = {shown, stray};
    client.attach_seen_apps(seen);
    server.set_default("GET", kPath, fake_json(itunes_answer({10})));

    auto got = lookup_apps(client, "us", {"10", "11"});
    ASSERT_TRUE(got);
    EXPECT_EQ(names(*got), (std::vector<std::string>{"App 10", "Seen in a search"}));
    ASSERT_EQ(seen->asked.size(), 1u);
    EXPECT_EQ(seen->asked[0], (std::vector<std::string>{"10", "11"}));
    EXPECT_EQ(seen->last_cutoff, clock->now() - std::chrono::hours{24});
    EXPECT_EQ(server.requests().at(0).query(), "id=10&country=us&entity=software");

    // Both are cached now: nothing is asked of anyone.
    ASSERT_TRUE(lookup_apps(client, "us", {"11", "10"}));
    EXPECT_EQ(seen->asked.size(), 1u);
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(LookupTest, UnrepresentableSeenAgeFallsBackToOneDay) {
    AppStoreConfig endless = config();
    endless.seen_apps_max_age = netkit::Duration::max();
    AppStoreClient endless_client = new_store_apple_client(http, endless);
    auto seen = std::make_shared<FixedSeenApps>();
    endless_client.attach_seen_apps(seen);
    server.set_default("GET", kPath, fake_json(itunes_answer({})));
    ASSERT_TRUE(lookup_apps(endless_client, "us", {"1"}));
    EXPECT_EQ(seen->last_cutoff, clock->now() - std::chrono::hours{24});
}

// ---- the facts lookup

// The ids after `id=` in a recorded lookup query, decoded.
std::string asked_ids(const testkit::RecordedRequest& request) {
    std::string query = request.query();
    query = query.substr(3, query.find('&') - 3);
    std::string out;
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (query.compare(i, 3, "%2C") == 0) {
            out += ',';
            i += 2;
        } else {
            out += query[i];
        }
    }
    return out;
}

TEST_F(LookupTest, FactsComeUncachedInAnswerOrder) {
    const std::string answer =
        R"({"results":[{"trackId":9,"releaseDate":"2020-01-01T00:00:00Z","version":"2.1",)"
        R"("currentVersionReleaseDate":"2024-01-01T00:00:00Z","formattedPrice":"Free",)"
        R"("userRatingCount":40},{"trackId":7}]})";
    server.set_default("GET", kPath, fake_json(answer));
    for (int round = 0; round < 2; ++round) {
        auto facts = lookup_app_facts(client, " US", {"7", " 9 ", "7"});
        ASSERT_TRUE(facts) << display_app_store_error(facts.error());
        ASSERT_EQ(facts->size(), 2u);
        EXPECT_EQ((*facts)[0], (LookupFacts{"9", "2020-01-01T00:00:00Z", "2024-01-01T00:00:00Z",
                                            "2.1", "Free", 40}));
        EXPECT_EQ((*facts)[1], LookupFacts{"7"});
    }
    ASSERT_EQ(server.request_count(), 2u);
    EXPECT_EQ(server.requests()[0].query(), "id=7%2C9&country=us&entity=software");
}

TEST_F(LookupTest, FactsGoInBatchesAndAFailingBatchFailsTheCall) {
    AppStoreConfig small = config();
    small.lookup_batch_size = 20;
    AppStoreClient batched = new_store_apple_client(http, small);
    std::vector<std::string> ids;
    for (int i = 1; i <= 45; ++i) ids.push_back(std::to_string(i));

    server.set_default("GET", kPath, fake_json(R"({"results":[{"trackId":1}]})"));
    auto facts = lookup_app_facts(batched, "us", ids);
    ASSERT_TRUE(facts) << display_app_store_error(facts.error());
    EXPECT_EQ(facts->size(), 3u) << "one answer per request";
    std::vector<std::size_t> sizes;
    std::string all;
    for (const auto& request : server.requests()) {
        const std::string asked = asked_ids(request);
        sizes.push_back(std::count(asked.begin(), asked.end(), ',') + 1);
        all += (all.empty() ? "" : ",") + asked;
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 5}));
    EXPECT_TRUE(all.starts_with("1,2,3,")) << all;
    EXPECT_TRUE(all.ends_with(",44,45")) << all;

    server.enqueue("GET", kPath, fake_json(R"({"results":[]})"));
    server.enqueue("GET", kPath, fake_json(R"({"results":[]})"));
    server.enqueue("GET", kPath, fake_text(400, "bad request"));
    EXPECT_FALSE(lookup_app_facts(batched, "us", ids));
    EXPECT_EQ(server.request_count(), 6u);
}

TEST_F(LookupTest, FactsRefuseBadInputBeforeAnyRequest) {
    EXPECT_EQ(display_app_store_error(lookup_app_facts(client, "usa", {"1"}).error()),
              "invalid input: invalid country code 'usa'");
    EXPECT_EQ(display_app_store_error(lookup_app_facts(client, "us", {"1", "x"}).error()),
              "invalid input: invalid app id 'x'");
    EXPECT_TRUE(lookup_app_facts(client, "us", {})->empty());
    EXPECT_EQ(server.request_count(), 0u);
}

// A stop abandons a lookup at once, whether it waits for Apple or for the gate, and the gate is
// free for the next caller right after.
TEST_F(LookupTest, AStopEndsAnUnansweredLookupAndFreesTheGate) {
    using Lookup = Result<std::vector<AppSummary>, AppStoreError>;
    auto within_a_second = [](std::future<Lookup>& pending, std::stop_source& stop) {
        const auto asked = std::chrono::steady_clock::now();
        stop.request_stop();
        EXPECT_EQ(pending.wait_for(1s), std::future_status::ready);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
        Lookup got = pending.get();
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), cancelled_error());
        EXPECT_EQ(display_app_store_error(got.error()), "transport error: request cancelled");
    };
    server.hold("GET", kPath);
    std::stop_source first_stop;
    std::stop_source waiting_stop;
    auto first = std::async(std::launch::async, [&] {
        return lookup_apps(client, "us", {"1"}, first_stop.get_token());
    });
    ASSERT_TRUE(server.wait_for_requests(1, 5s));
    auto waiting = std::async(std::launch::async, [&] {
        return lookup_apps(client, "us", {"2"}, waiting_stop.get_token());
    });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);  // queued behind the gate
    within_a_second(waiting, waiting_stop);
    within_a_second(first, first_stop);
    EXPECT_EQ(server.request_count(), 1u);

    server.release("GET", kPath);
    server.enqueue("GET", kPath, fake_json(itunes_answer({3})));
    auto next = std::async(std::launch::async, [&] { return lookup_apps(client, "us", {"3"}); });
    ASSERT_EQ(next.wait_for(5s), std::future_status::ready);
    auto found = next.get();
    ASSERT_TRUE(found) << display_app_store_error(found.error());
    EXPECT_EQ(names(*found), std::vector<std::string>{"App 3"});
    EXPECT_FALSE(client.lookup_cache().probe("us", "1"));  // nothing remembered of the stopped one
}

TEST(LookupCache, EvictsLeastRecentlyUsedOverCapacity) {
    auto clock = std::make_shared<ManualClock>();
    LookupCache cache(3, std::chrono::hours{24}, clock);
    AppSummary app;
    cache.put("us", "1", app);
    cache.put("us", "2", app);
    cache.put("us", "3", std::nullopt);
    ASSERT_TRUE(cache.probe("us", "1"));  // 2 is now the least recently used
    cache.put("us", "4", app);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.probe("us", "2"));
    auto missing = cache.probe("us", "3");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->app);
    EXPECT_FALSE(cache.probe("gb", "1"));
}

}  // namespace
}  // namespace vorlaquin::store_apple
