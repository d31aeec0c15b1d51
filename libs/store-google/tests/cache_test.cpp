#include "vorlaquin/store-google/cache.hpp"

#include <gtest/gtest.h>

#include "play_fixture.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace testing;
using ms = std::chrono::milliseconds;

constexpr ms kDay{86'400'000};

struct MemoryCacheTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(MemoryCacheTest, EvictsTheLeastRecentlyUsed) {
    MemoryCache<std::string, int> cache(2, kDay, clock);
    cache.insert("A", 1);
    cache.insert("B", 2);
    EXPECT_EQ(cache.get("A"), 1);
    cache.insert("C", 3);
    EXPECT_EQ(cache.get("B"), std::nullopt);
    EXPECT_EQ(cache.get("A"), 1);
    EXPECT_EQ(cache.get("C"), 3);
}

TEST_F(MemoryCacheTest, CapacityZeroHoldsOneEntry) {
    MemoryCache<std::string, int> cache(0, kDay, clock);
    cache.insert("A", 1);
    cache.insert("B", 2);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.get("B"), 2);
}

TEST_F(MemoryCacheTest, EntryIsStaleAtExactlyTheMaximumAge) {
    MemoryCache<std::string, int> cache(10, kDay, clock);
    cache.insert("A", 1);
    clock->advance(kDay - ms{1});
    EXPECT_EQ(cache.get("A"), 1);
    clock->advance(ms{1});
    EXPECT_EQ(cache.get("A"), std::nullopt);
    EXPECT_EQ(cache.size(), 0u) << "a stale entry is removed by the lookup";
}

TEST_F(MemoryCacheTest, EntryStampedInTheFutureCountsAsNew) {
    MemoryCache<std::string, int> cache(10, kDay, clock);
    cache.insert("A", 1);
    clock->advance(-2 * kDay);  // the monotonic reading moves back behind the stamp
    EXPECT_EQ(cache.get("A"), 1);
}

DetailsEntry details_entry(const std::string& id, UtcTime at,
                           std::optional<std::string> dev = "D") {
    DetailsEntry e;
    e.app_id = id;
    e.developer = std::move(dev);
    e.icon_url = "icon://" + id;
    e.genre = "Cached genre";
    e.rating = 4.0f;
    e.rating_count = 100;
    e.installs = 5000;
    e.fetched_at = at;
    return e;
}

TextEntry text_entry(const std::string& id, const std::string& language, UtcTime at) {
    return {id, language, "Cached " + id, "Cached summary of " + id, at};
}

struct DetailsStoreTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryDetailsCache> persistent = std::make_shared<MemoryDetailsCache>();
    DetailsStore store{persistent, clock, ms{7 * kDay}, 100};
};

TEST_F(DetailsStoreTest, PutFilesBothTiersAndThePersistentCache) {
    RecordCache records(10, kDay, clock);
    PlayDetails record;
    record.app = {Store::google, "a.b", "Name", "Short", "Dev"};
    record.short_description = "Short";
    put_details(records, store, "a.b", "us", " EN ", record);
    ASSERT_EQ(persistent->details.size(), 1u);
    EXPECT_EQ(persistent->details[0].fetched_at, clock->now());
    EXPECT_EQ(persistent->texts[0].language, "en");
    EXPECT_EQ(records.get({"a.b", "us", " EN "}), record);

    const int gets = persistent->gets;
    auto texts = store.cached_texts({"a.b", "a.b"}, " EN ");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.at("a.b").short_description, "Short");
    EXPECT_EQ(store.cached_details({"a.b"}).at("a.b").developer, "Dev");
    EXPECT_EQ(persistent->gets, gets) << "served from memory";
}

TEST_F(DetailsStoreTest, MissesAreAskedFromThePersistentCacheOnceAndRemembered) {
    persistent->details = {details_entry("p.one", clock->now() - kDay),
                           details_entry("p.old", clock->now() - 8 * kDay)};
    auto found = store.cached_details({"p.one", "p.old", "p.none"});
    EXPECT_EQ(found.size(), 1u);
    EXPECT_TRUE(found.contains("p.one"));
    EXPECT_EQ(persistent->gets, 1);
    persistent->details.clear();
    EXPECT_TRUE(store.cached_details({"p.one"}).contains("p.one"));
    EXPECT_EQ(persistent->gets, 1);
}

TEST_F(DetailsStoreTest, MemoryEntryFetchedBeforeTheCutOffIsNotServed) {
    store.put(details_entry("p.x", clock->now() - 8 * kDay), text_entry("p.x", "en", clock->now()));
    auto found = store.cached_details({"p.x"});
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(persistent->gets, 1) << "the id is asked from the persistent cache";
}

TEST(DetailNeeds, FollowsMatchStrengthRankAndDepth) {
    std::vector<AppSummary> results(50);
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i].id = "app." + std::to_string(i);
        results[i].name = "Calculator";
    }
    results[5].name = "Photo Editor Pro";
    results[20].name = "Photo Frames";
    results[20].subtitle = "Editor for pictures";
    results[25].name = "Best Photo Editor";
    results[35].name = "Photo Editor";
    const auto needs = detail_needs("photo editors", results, 30);
    ASSERT_EQ(needs.size(), 50u);
    EXPECT_EQ(needs[3], (DetailNeeds{true, false})) << "top 10, no match";
    EXPECT_EQ(needs[5], (DetailNeeds{true, false})) << "full match";
    EXPECT_EQ(needs[12], (DetailNeeds{false, false})) << "no match beyond the top 10";
    EXPECT_EQ(needs[20], (DetailNeeds{true, true})) << "partial match";
    EXPECT_EQ(needs[25], (DetailNeeds{true, false}));
    EXPECT_EQ(needs[35], (DetailNeeds{false, false})) << "beyond the depth";
}

TEST_F(DetailsStoreTest, PlanMergesWhatTheStoreHolds) {
    const UtcTime now = clock->now();
    std::vector<AppSummary> results(3);
    for (std::size_t i = 0; i < 3; ++i) {
        results[i].store = Store::google;
        results[i].id = "app." + std::to_string(i);
        results[i].name = "Calculator";
    }
    results[1].name = "Photo Frames";
    results[1].subtitle = "Editor";
    results[1].genre = "Own genre";
    results[1].rating_count = 120;
    store.put(details_entry("app.0", now), text_entry("app.0", "en", now));
    store.put(details_entry("app.1", now, std::nullopt), text_entry("app.1", "de", now));

    const CompletionPlan plan = plan_completion(30, store, "photo editor", results, "en");
    EXPECT_EQ(plan.missing, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(plan.cached, 1u);
    EXPECT_EQ(plan.skipped, 0u);
    EXPECT_EQ(plan.missing_count, 2u);
    const AppSummary& partial = plan.results[1];
    EXPECT_EQ(partial.genre, "Own genre");
    EXPECT_EQ(partial.developer, std::nullopt);
    EXPECT_EQ(partial.icon_url, "icon://app.1");
    EXPECT_EQ(partial.rating_count, 120u);
    EXPECT_EQ(partial.installs, 5000u);
    EXPECT_EQ(partial.subtitle, "Editor") << "no text entry in this language";
    EXPECT_EQ(plan.results[0].subtitle, "Cached summary of app.0");
    EXPECT_EQ(plan.results[0].name, "Calculator") << "the name never comes from the cache";
    EXPECT_EQ(plan.results[0].developer, "D");
}

TEST(MergeCached, KeepsTheResultWhereTheEntryHasNothing) {
    AppSummary result{Store::google, "a.b", "Name", "Sub", "Own dev", "own icon"};
    result.rating = 3.0f;
    DetailsEntry empty;
    empty.app_id = "a.b";
    TextEntry no_summary{"a.b", "en", "Other name", std::nullopt, {}};
    const AppSummary merged = merge_cached(result, &empty, &no_summary);
    EXPECT_EQ(merged, result);
    EXPECT_EQ(merge_cached(result, nullptr, nullptr), result);
}

}  // namespace
}  // namespace vorlaquin::store_google
