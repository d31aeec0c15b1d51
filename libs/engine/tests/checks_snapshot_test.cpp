#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using CheckSnapshotIds = std::vector<std::string>;

CheckSnapshotIds checks_snapshot_ids(int first, int last) {
    CheckSnapshotIds out;
    for (int i = first; i <= last; ++i) out.push_back(std::to_string(i));
    return out;
}

// `app` placed at `rank` among filler ids.
CheckSnapshotIds checks_snapshot_ranked(const std::string& app, std::uint32_t rank) {
    CheckSnapshotIds out = checks_snapshot_ids(1000, 1000 + static_cast<int>(rank) + 5);
    out.insert(out.begin() + rank - 1, app);
    return out;
}

class ChecksSnapshot : public testing::FakeStoreFixture {
  protected:
    ApiResult<SnapshotOutcome> snapshot(std::string_view country, std::string_view phrase,
                                        std::optional<RecheckPace> pace = std::nullopt,
                                        std::optional<UtcTime> fresh_since = std::nullopt) {
        const JobContext ctx = job();
        return take_serp_snapshot(*engine, ctx, Store::apple, country, phrase, {}, std::move(pace),
                                  fresh_since);
    }
    RecheckPace pace_with(std::uint32_t allowance, std::optional<TrackedApp> tracked = {}) {
        RecheckPace pace = pace_record(*engine);
        pace.budget = std::make_shared<RecheckBudget>(allowance);
        pace.tracked = std::move(tracked);
        return pace;
    }
    Day today() { return local_today(*engine); }
    void store_row(Day day, const CheckSnapshotIds& ids) {
        const std::vector<AppSummary> top;
        db([&](storage::Connection& conn) {
            return storage::save_serp_snapshot(
                conn, {Store::apple, "us", "foo", day, &ids, &top, clock->now()}, std::nullopt,
                false);
        });
    }
    std::optional<SnapshotRow> row_of(Day day) {
        return db([&](storage::Connection& conn) {
            return storage::read_snapshot_on_day(conn, Store::apple, "us", "foo", day);
        });
    }
};

TEST_F(ChecksSnapshot, ConcurrentCallsForOneSearchSendOneSearchAndTheSecondReusesIt) {
    server.hold("GET", testing::kFakeAppleSearchPath);
    enqueue_apple_search(checks_snapshot_ids(1, 3));
    auto first = std::async(std::launch::async, [&] { return snapshot("US", "Foo "); });
    ASSERT_TRUE(server.wait_for_requests(1, testing::kPatience));
    auto second = std::async(std::launch::async, [&] { return snapshot("us", "foo"); });
    // Both callers hold the search's lock handle before the store answers.
    const auto key = search_key(Store::apple, "us", "foo");
    const auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
    while (search_lock(*engine->search_locks, key).use_count() < 3 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    server.release("GET", testing::kFakeAppleSearchPath);

    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a) << a.error().message;
    ASSERT_TRUE(b) << b.error().message;
    EXPECT_FALSE(a->reused);
    EXPECT_TRUE(b->reused);
    EXPECT_EQ(b->row.id, a->row.id);
    EXPECT_EQ(b->row.result_ids, checks_snapshot_ids(1, 3));
    EXPECT_EQ(a->row.day, today());
    EXPECT_EQ(apple_searches(), 1u);
}

TEST_F(ChecksSnapshot, TodaysRowIsReusedUnlessOlderThanTheFreshSinceInstant) {
    enqueue_apple_search(checks_snapshot_ids(1, 3));
    ASSERT_TRUE(snapshot("us", "foo"));
    clock->advance(std::chrono::minutes(5));
    const auto reused = snapshot("us", "FOO");
    ASSERT_TRUE(reused);
    EXPECT_TRUE(reused->reused);
    EXPECT_EQ(apple_searches(), 1u);

    enqueue_apple_search(checks_snapshot_ids(4, 6));
    const auto forced = snapshot("us", "foo", std::nullopt, clock->now());
    ASSERT_TRUE(forced) << forced.error().message;
    EXPECT_FALSE(forced->reused);
    EXPECT_EQ(forced->row.result_ids, checks_snapshot_ids(4, 6));
    EXPECT_EQ(apple_searches(), 2u);
}

TEST(ChecksChooseResponse, SettlesDisagreeingResponses) {
    struct Case {
        std::optional<std::uint32_t> previous;
        Sample first;
        Sample second;
        ResponseChoice want;
    };
    const Case cases[] = {
        // Crossed into the top 10; the re-check agrees with the first.
        {12, {3, 0, false}, {4, 0, false}, {false, false}},
        // A jump the re-check does not confirm: the re-check stands.
        {5, {40, 0, false}, {6, 0, false}, {true, false}},
        // Both far from the previous rank and 20 apart: the closer one, unsure.
        {5, {40, 0, false}, {60, 0, false}, {false, true}},
        // An empty re-check never replaces a response with results.
        {5, {40, 0, false}, {std::nullopt, 0, true}, {false, true}},
        // The re-check lists more of the watched apps.
        {std::nullopt, {std::nullopt, 2, false}, {std::nullopt, 0, false}, {true, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_response(TrackedApp{"7", c.previous}, c.first, c.second), c.want)
            << "previous " << c.previous.value_or(0) << ", first " << c.first.rank.value_or(0);
    }
    EXPECT_EQ(choose_response(std::nullopt, {std::nullopt, 1, false}, {std::nullopt, 0, false}),
              (ResponseChoice{true, false}));
    EXPECT_EQ(choose_response(std::nullopt, {std::nullopt, 0, false}, {std::nullopt, 0, true}),
              (ResponseChoice{false, false}));
}

TEST_F(ChecksSnapshot, SuspiciousRankIsReCheckedAfterThePauseAndStoredUnsure) {
    enqueue_apple_search(checks_snapshot_ranked("7", 40));
    enqueue_apple_search(checks_snapshot_ranked("7", 60));
    RecheckPace pace = pace_with(5, TrackedApp{"7", 5});
    const auto budget = pace.budget;
    clock->clear_sleeps();

    const auto outcome = snapshot("us", "foo", pace);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_TRUE(outcome->unsure);
    EXPECT_EQ(outcome->row.result_ids, checks_snapshot_ranked("7", 40)) << "the closer one";
    EXPECT_EQ(budget->used.load(), 1u);
    EXPECT_EQ(budget->unsure.load(), 1u);
    EXPECT_EQ(outcome->stats.search_requests, 2u);
    const auto sleeps = clock->sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), std::chrono::milliseconds(3000)),
              sleeps.end());
    const auto flag = snapshot_unsure_today(*engine, outcome->row);
    ASSERT_TRUE(flag);
    EXPECT_TRUE(*flag);
}

TEST_F(ChecksSnapshot, EmptyAnswerWithoutRecentResultsIsConfirmedAndStoredSure) {
    enqueue_apple_search({});
    enqueue_apple_search({});
    const auto outcome = snapshot("us", "foo", pace_with(5));
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_TRUE(outcome->row.result_ids.empty());
    EXPECT_FALSE(outcome->unsure);
    EXPECT_EQ(apple_searches(), 2u);
    EXPECT_TRUE(row_of(today()).has_value());
}

TEST_F(ChecksSnapshot, UnconfirmedEmptyAnswerKeepsTheLastCheck) {
    struct Case {
        std::uint32_t allowance;
        std::size_t searches;
    };
    // With allowance: two empty re-checks; without: none.
    for (const Case c : {Case{5, 3}, Case{0, 1}}) {
        SCOPED_TRACE(c.allowance);
        const std::size_t before = apple_searches();
        store_row(today() - std::chrono::days(7), checks_snapshot_ids(1, 3));
        for (std::size_t i = 0; i < c.searches; ++i) enqueue_apple_search({});
        RecheckPace pace = pace_with(c.allowance);
        const auto budget = pace.budget;
        const auto outcome = snapshot("us", "foo", pace);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().code, codes::store_error);
        EXPECT_EQ(outcome.error().message,
                  "The store answered with no results; the last check is kept");
        EXPECT_EQ(budget->skipped.load(), 1u);
        EXPECT_EQ(apple_searches() - before, c.searches);
        EXPECT_FALSE(row_of(today()).has_value()) << "nothing written today";
    }
}

TEST_F(ChecksSnapshot, StoppedJobEndsBeforeSearching) {
    stop.request_stop();
    const auto outcome = snapshot("us", "foo");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().code, codes::cancelled);
    EXPECT_EQ(apple_searches(), 0u);
}

}  // namespace
}  // namespace vorlaquin::engine

namespace vorlaquin::engine {
namespace {

TEST_F(ChecksSnapshot, MissingWatchedAppIsReCheckedAndTheFullerAnswerKept) {
    CheckSnapshotIds without = checks_snapshot_ids(1, 5);
    CheckSnapshotIds with = without;
    with.push_back("77");
    enqueue_apple_search(without);
    enqueue_apple_search(with);
    RecheckPace pace = pace_with(5);
    pace.watched = {"77"};
    testkit::LogCapture logs;
    const auto outcome = snapshot("us", "foo", pace);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->row.result_ids, with);
    EXPECT_FALSE(outcome->unsure);
    const auto rechecked = logs.with_message("suspicious answer re-checked");
    ASSERT_EQ(rechecked.size(), 1u);
    EXPECT_EQ(*rechecked[0].field("keep_second"), "true");
    EXPECT_EQ(*rechecked[0].field("first"), "Sample { rank: none, omitted: 1, empty: false }");
    const auto checked = logs.with_message("phrase checked");
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(*checked[0].field("requests"), "2");
}

TEST_F(ChecksSnapshot, ReCheckPauseFollowsThePaceFactor) {
    EXPECT_EQ(pace_record(*engine).delay, std::chrono::milliseconds(3000));
    EXPECT_EQ(pace_record(*engine).budget->allowance.load(), 2u);
}

TEST_F(ChecksSnapshot, ThrottledSearchPausesTheJobAndTriesAgain) {
    server.enqueue("GET", testing::kFakeAppleSearchPath, testkit::fake_text(429, "slow down"));
    enqueue_apple_search(checks_snapshot_ids(1, 3));
    const JobContext ctx(*engine, std::int64_t{41}, stop.get_token());
    const auto outcome =
        take_serp_snapshot(*engine, ctx, Store::apple, "us", "foo", {}, std::nullopt, std::nullopt);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->row.result_ids, checks_snapshot_ids(1, 3));
    EXPECT_EQ(ctx.store_pause_count().load(), 0u) << "strikes cleared once no pause is active";
    EXPECT_GE(apple_searches(), 2u);
}

}  // namespace
}  // namespace vorlaquin::engine
