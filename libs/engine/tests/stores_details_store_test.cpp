#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/stores/details_store.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono_literals;
using store_google::CachedDetails;
using store_google::CachedText;
using testing::memory_db;

const UtcTime kNow = from_unix_ms(1'700'000'000'000);

AppSummary app(std::string id, std::string name) {
    AppSummary a;
    a.store = Store::apple;
    a.id = std::move(id);
    a.name = std::move(name);
    return a;
}

CachedDetails details(std::string id, UtcTime at, std::uint64_t ratings = 10) {
    return CachedDetails{
        std::uint64_t{5000}, std::move(id), "Dev", "https://i/x.png", "Tools", 4.5f, ratings, at};
}

CachedText text(std::string id, std::string language, std::string name, UtcTime at) {
    return CachedText{std::move(id), std::move(language), std::move(name), "short", at};
}

// Makes every later lock of the database fail, as after a holder ended by an exception.
void poison(const storage::DbHandle& db) {
    try {
        auto guard = db.writer->lock();
        ASSERT_TRUE(guard.has_value());
        throw std::runtime_error("holder crashed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(db.writer->poisoned());
}

std::vector<std::string> stored_ids_of(const std::vector<AppSummary>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps) out.push_back(a.id);
    return out;
}

struct DetailsStoreTest : ::testing::Test {
    storage::DbHandle db = memory_db();
    DetailsStore store{db};

    void snapshot(Store s, std::string country, std::string phrase, UtcTime checked,
                  std::vector<AppSummary> top) {
        auto guard = db.writer->lock();
        ASSERT_TRUE(guard);
        std::vector<std::string> ids = stored_ids_of(top);
        for (auto& a : top) a.store = s;
        ASSERT_TRUE(storage::upsert_snapshot(**guard, s, country, phrase, utc_day(checked), ids,
                                             top, std::nullopt, std::nullopt, checked));
    }
    void sql(const std::string& statement) {
        auto guard = db.writer->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->execute_batch(statement));
    }
};

TEST_F(DetailsStoreTest, ReadsOnlyFreshRowsAndTextsOfTheLanguage) {
    store.put(details("com.fresh", kNow), text("com.fresh", "en", "Fresh", kNow));
    store.put(details("com.old", kNow - 2h), text("com.old", "en", "Old", kNow - 2h));
    store.put(details("com.fresh", kNow), text("com.fresh", "de", "Frisch", kNow));

    const auto got = store.get({"com.fresh", "com.old", "com.none"}, kNow - 1h);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], details("com.fresh", kNow));

    const auto texts = store.get_text({"com.fresh", "com.old"}, "de", kNow - 3h);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], text("com.fresh", "de", "Frisch", kNow));
}

TEST_F(DetailsStoreTest, PutReplacesTheDetailsAndKeepsTextsOfOtherLanguages) {
    store.put(details("com.a", kNow - 1h, 10), text("com.a", "en", "A", kNow - 1h));
    CachedDetails newer{std::nullopt, "com.a",      "Other Dev", std::nullopt,
                        "Games",      std::nullopt, 99,          kNow};
    store.put(newer, text("com.a", "fr", "A fr", kNow));

    const auto got = store.get({"com.a"}, kNow - 2h);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], newer);
    EXPECT_EQ(store.get_text({"com.a"}, "en", kNow - 2h).size(), 1u);
    EXPECT_EQ(store.get_text({"com.a"}, "fr", kNow - 2h).size(), 1u);
}

TEST_F(DetailsStoreTest, RefusedWritesStoreNothingAndAreLogged) {
    testkit::LogCapture logs;
    store.put(details("com.big", kNow, std::uint64_t{INT64_MAX} + 1),
              text("com.big", "en", "B", kNow));
    store.put(details("  ", kNow), text("com.blank", "en", "Blank", kNow));
    EXPECT_TRUE(store.get({"com.big", "com.blank", "  "}, kNow - 1h).empty());
    EXPECT_TRUE(store.get_text({"com.big", "com.blank"}, "en", kNow - 1h).empty());
    const auto events = logs.with_message("app cache write failed");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].level, LogLevel::warn);
    EXPECT_EQ(events[0].target, "engine::details_store");
    EXPECT_EQ(*events[0].field("package"), "com.big");
    EXPECT_EQ(*events[0].field("error"), "invalid input: rating count out of range");
}

TEST_F(DetailsStoreTest, FailingDatabaseGivesEmptyListsAndLogsEachOperation) {
    store.put(details("com.a", kNow), text("com.a", "en", "A", kNow));
    snapshot(Store::apple, "us", "notes", kNow, {app("1", "One")});
    struct Case {
        std::string name;
        std::function<void()> breakage;
        std::string error;
    } cases[] = {
        {"missing tables",
         [&] {
             sql("DROP TABLE app_cache; DROP TABLE app_cache_text; DROP TABLE serp_snapshots;");
         },
         "no such table"},
        {"poisoned lock", [&] { poison(db); }, "database lock poisoned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakage();
        testkit::LogCapture logs;
        EXPECT_TRUE(store.get({"com.a"}, kNow - 1h).empty());
        EXPECT_TRUE(store.get_text({"com.a"}, "en", kNow - 1h).empty());
        EXPECT_TRUE(store.seen_apps("us", {"1"}, kNow - 1h).empty());
        store.put(details("com.b", kNow), text("com.b", "en", "B", kNow));
        for (const char* message : {"app cache read failed", "app cache text read failed",
                                    "seen-apps read failed", "app cache write failed"}) {
            const auto events = logs.with_message(message);
            ASSERT_EQ(events.size(), 1u) << message;
            EXPECT_EQ(events[0].level, LogLevel::warn);
            EXPECT_NE(events[0].field("error")->find(c.error), std::string::npos)
                << *events[0].field("error");
        }
    }
}

TEST_F(DetailsStoreTest, SeenAppsTakeEachAppOnceFromTheNewestSearchOfTheMarket) {
    snapshot(Store::apple, "us", "notes", kNow - 3h, {app("1", "One v1"), app("2", "Two")});
    snapshot(Store::apple, "us", "memo", kNow - 2h, {app("1", "One v2")});
    snapshot(Store::apple, "us", "diary", kNow - 1h, {app("3", "Three"), app("1", "One v3")});
    snapshot(Store::google, "us", "notes", kNow, {app("4", "Play app")});
    snapshot(Store::apple, "gb", "notes", kNow, {app("5", "Other country")});

    const auto got = store.seen_apps(" US ", {"1", "2", "4", "5", "9"}, kNow - 3h);
    ASSERT_EQ(stored_ids_of(got), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(got[0].name, "One v3");
}

TEST_F(DetailsStoreTest, SeenAppsWindowIncludesItsFirstMillisecond) {
    snapshot(Store::apple, "us", "at", kNow - 1h, {app("1", "At")});
    snapshot(Store::apple, "us", "before", kNow - 1h - 1ms, {app("2", "Before")});
    EXPECT_EQ(stored_ids_of(store.seen_apps("us", {"1", "2"}, kNow - 1h)),
              (std::vector<std::string>{"1"}));
}

TEST_F(DetailsStoreTest, SeenAppsWithoutIdsNeverTouchTheDatabase) {
    poison(db);
    testkit::LogCapture logs;
    EXPECT_TRUE(store.seen_apps("not a country", {}, kNow).empty());
    EXPECT_TRUE(logs.events().empty());
}

TEST_F(DetailsStoreTest, SeenAppsFailWholeOnOneUnreadableEntryOrABadCountry) {
    snapshot(Store::apple, "us", "notes", kNow, {app("1", "One"), app("2", "Two")});
    sql("UPDATE serp_snapshots SET top = json_array(json_object('id', '1', 'name', 'One'), "
        "json_object('id', '2', 'name', 3))");
    testkit::LogCapture logs;
    EXPECT_TRUE(store.seen_apps("us", {"1", "2"}, kNow - 1h).empty());
    EXPECT_TRUE(store.seen_apps("usa", {"1"}, kNow - 1h).empty());
    const auto events = logs.with_message("seen-apps read failed");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(*events[1].field("error"), "invalid input: invalid country code 'usa'");
}

}  // namespace
}  // namespace vorlaquin::engine
