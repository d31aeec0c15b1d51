#include "vorlaquin/netkit/pacer.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "test_client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::netkit {
namespace {

using testing::TestClient;
using Kind = Pacer::Acquired::Kind;
using ms = std::chrono::milliseconds;

// The Google Play client's pacing values.
PacerConfig play_pacing() {
    PacerConfig c;
    c.refusal_window = ms{10'000};
    c.normal = {2, ms{500}, ms{150}};
    c.fast = {4, ms{250}, ms{50}};
    c.max_slowdown = 4.0;
    c.speedup_after = 100;
    c.speedup_after_slowed = 300;
    return c;
}

struct PacerTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Pacer pacer{play_pacing(), clock};

    void succeed(int n) {
        for (int i = 0; i < n; ++i) pacer.success();
    }
};

TEST_F(PacerTest, TwoSlotsHalfASecondApartThenBusyUntilOneIsReleased) {
    EXPECT_EQ(pacer.try_acquire().kind, Kind::Slot);
    auto second = pacer.try_acquire();
    ASSERT_EQ(second.kind, Kind::Wait);
    EXPECT_EQ(second.wait, ms{500});
    clock->advance(ms{500});
    EXPECT_EQ(pacer.try_acquire().kind, Kind::Slot);
    clock->advance(ms{2'000});
    EXPECT_EQ(pacer.try_acquire().kind, Kind::Busy);

    pacer.release_slot();
    EXPECT_EQ(pacer.try_acquire().kind, Kind::Slot);
    EXPECT_EQ(pacer.counts().granted, 3u);
    EXPECT_EQ(pacer.counts().in_flight, 2u);
}

TEST_F(PacerTest, ThirdSenderWaitsForReleaseAndThenForTheInterval) {
    ASSERT_TRUE(pacer.acquire());
    ASSERT_TRUE(pacer.acquire());  // sleeps 0.5 s on the manual clock
    EXPECT_EQ(clock->sleeps(), std::vector<ms>{ms{500}});

    std::jthread third([&] { EXPECT_TRUE(pacer.acquire()); });
    EXPECT_EQ(pacer.try_acquire().kind, Kind::Busy);
    pacer.release_slot();
    third.join();
    EXPECT_EQ(pacer.counts().in_flight, 2u);
    EXPECT_EQ(clock->sleeps().back(), ms{500});
}

TEST_F(PacerTest, AcquireGivesUpWhenStopped) {
    ASSERT_TRUE(pacer.acquire());
    ASSERT_TRUE(pacer.acquire());
    std::stop_source stop;
    std::jthread waiter([&] { EXPECT_FALSE(pacer.acquire(stop.get_token())); });
    stop.request_stop();
    waiter.join();
    EXPECT_EQ(pacer.counts().in_flight, 2u);
}

TEST_F(PacerTest, IntervalNarrowsWidensAndRecoversAsDescribed) {
    EXPECT_EQ(pacer.interval(), ms{500});
    succeed(100);
    EXPECT_EQ(pacer.interval(), ms{250});
    succeed(100);
    EXPECT_EQ(pacer.interval(), ms{150});
    succeed(100);
    EXPECT_EQ(pacer.interval(), ms{150});

    pacer.slow_down();  // twice 0.15 s is below the base
    EXPECT_EQ(pacer.interval(), ms{500});
    EXPECT_TRUE(pacer.counts().slowed);
    clock->advance(ms{10'000});
    pacer.slow_down();
    EXPECT_EQ(pacer.interval(), ms{1'000});
    clock->advance(ms{10'000});
    pacer.slow_down();
    EXPECT_EQ(pacer.interval(), ms{2'000});
    clock->advance(ms{10'000});
    pacer.slow_down();
    EXPECT_EQ(pacer.interval(), ms{2'000}) << "capped at base x 4";

    succeed(299);
    EXPECT_EQ(pacer.interval(), ms{2'000});
    succeed(1);
    EXPECT_EQ(pacer.interval(), ms{1'000});
    succeed(300);
    EXPECT_EQ(pacer.interval(), ms{500});
    EXPECT_TRUE(pacer.counts().slowed);
    succeed(300);
    EXPECT_FALSE(pacer.counts().slowed);
    succeed(100);
    EXPECT_EQ(pacer.interval(), ms{250});
}

TEST_F(PacerTest, RefusalAfterSpeedUpReturnsToBaseAndNeeds300ToClearSlowed) {
    succeed(100);
    ASSERT_EQ(pacer.interval(), ms{250});
    pacer.slow_down();
    EXPECT_EQ(pacer.interval(), ms{500});
    EXPECT_TRUE(pacer.counts().slowed);
    succeed(300);
    EXPECT_EQ(pacer.interval(), ms{500});
    EXPECT_FALSE(pacer.counts().slowed);
}

TEST_F(PacerTest, TwoRefusalsInsideTheWindowWidenOnce) {
    pacer.slow_down();
    clock->advance(ms{2'000});
    pacer.slow_down();
    EXPECT_EQ(pacer.interval(), ms{1'000}) << "0.5 s doubled once";
    EXPECT_EQ(pacer.counts().refusals, 2u);
    EXPECT_EQ(pacer.counts().streak, 0u);
}

TEST_F(PacerTest, RefusalResetsTheStreak) {
    succeed(99);
    pacer.slow_down();
    succeed(99);
    EXPECT_EQ(pacer.counts().streak, 99u);
}

TEST_F(PacerTest, SpeedChangeRestartsAtTheNewBaseAndKeepsAWideningWithinItsCap) {
    succeed(100);  // narrowed to 250 ms
    ASSERT_EQ(pacer.interval(), ms{250});
    pacer.set_fast(true);
    EXPECT_EQ(pacer.interval(), ms{250});  // the fast base
    EXPECT_EQ(pacer.counts().streak, 0u);

    pacer.slow_down();  // widened: 500 ms
    ASSERT_EQ(pacer.interval(), ms{500});
    succeed(7);
    pacer.set_fast(false);  // normal base 500 ms, current 500 ms
    EXPECT_EQ(pacer.interval(), ms{500});
    EXPECT_EQ(pacer.counts().streak, 0u);
    clock->advance(ms{10'000});
    pacer.slow_down();
    clock->advance(ms{10'000});
    pacer.slow_down();     // 2000 ms, the normal cap
    pacer.set_fast(true);  // fast cap: 250 ms times 4
    EXPECT_EQ(pacer.interval(), ms{1'000});
}

TEST_F(PacerTest, SameSpeedAgainLeavesThePacerAlone) {
    succeed(150);
    const auto before = pacer.counts();
    pacer.set_fast(false);
    EXPECT_EQ(pacer.counts().streak, before.streak);
    EXPECT_EQ(pacer.interval(), ms{250});
}

struct SendPacedTest : ::testing::Test {
    testkit::FakeHttpServer server;
    TestClient test;
    Pacer pacer{play_pacing(), test.clock};
    RequestSpec spec{server.base_url() + "/page"};
    RefusalTest says_sorry = [](const HttpResponse& r) {
        return r.body.find("sorry") != std::string::npos;
    };
};

TEST_F(SendPacedTest, SuccessCountsAndReleasesTheSlot) {
    server.enqueue("GET", "/page", testkit::fake_text(200, "data"));
    auto got = send_paced(test.client, pacer, spec, says_sorry);
    ASSERT_TRUE(got) << display_net_error(got.error());
    EXPECT_EQ(got->body, "data");
    EXPECT_EQ(pacer.counts().in_flight, 0u);
    EXPECT_EQ(pacer.counts().streak, 1u);
}

TEST_F(SendPacedTest, FlaggedSuccessPageIsBlockedForFiveMinutesAndNotRetried) {
    testkit::LogCapture log;
    server.set_default("GET", "/page", testkit::fake_text(200, "we are sorry"));
    auto got = send_paced(test.client, pacer, spec, says_sorry);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), NetError::blocked(200, ms{300'000}));
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(pacer.counts().in_flight, 0u);
    EXPECT_EQ(pacer.counts().refusals, 1u);
    EXPECT_TRUE(pacer.counts().slowed);
    auto events = log.with_message("remote refused a paced request");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(*events[0].field("pause_secs"), "300");
}

TEST_F(SendPacedTest, RefusalStatusesUseRetryAfter) {
    struct Case {
        unsigned status;
        std::optional<std::string> retry_after;
        ms pause;
    };
    for (const Case& c : {Case{503, "30", ms{30'000}}, Case{429, std::nullopt, ms{300'000}},
                          Case{403, "2.5", ms{2'500}}}) {
        testkit::FakeResponse r = testkit::fake_text(c.status, "no");
        if (c.retry_after) r.headers.emplace_back("Retry-After", *c.retry_after);
        server.enqueue("GET", "/page", r);
        auto got = send_paced(test.client, pacer, spec, says_sorry);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), NetError::blocked(c.status, c.pause)) << c.status;
    }
    EXPECT_EQ(server.request_count(), 3u);
    EXPECT_EQ(pacer.counts().in_flight, 0u);
}

TEST_F(SendPacedTest, ServerErrorsAreRetriedWithGrowingDelays) {
    testkit::LogCapture log;
    for (int i = 0; i < 2; ++i) server.enqueue("GET", "/page", testkit::fake_text(500, "oops"));
    server.enqueue("GET", "/page", testkit::fake_text(200, "fine"));
    test.clock->clear_sleeps();
    auto got = send_paced(test.client, pacer, spec, says_sorry);
    ASSERT_TRUE(got);
    EXPECT_EQ(server.request_count(), 3u);
    auto sleeps = test.clock->sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), ms{1'000}), sleeps.end());
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), ms{4'000}), sleeps.end());
    EXPECT_EQ(log.with_message("retrying paced request").size(), 2u);
    EXPECT_EQ(pacer.counts().in_flight, 0u);
}

TEST_F(SendPacedTest, ServerErrorGivesUpAfterThreeRetries) {
    server.set_default("GET", "/page", testkit::fake_text(502, "bad gateway"));
    auto got = send_paced(test.client, pacer, spec, says_sorry);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, NetError::Kind::Status);
    EXPECT_EQ(got.error().status, 502);
    EXPECT_EQ(server.request_count(), 4u);
    EXPECT_EQ(pacer.counts().refusals, 0u);
}

TEST_F(SendPacedTest, ClientErrorIsNotRetriedAndGivesNoFeedback) {
    server.set_default("GET", "/page", testkit::fake_text(404, "none"));
    auto got = send_paced(test.client, pacer, spec, says_sorry);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, NetError::Kind::Status);
    EXPECT_EQ(got.error().status, 404);
    EXPECT_EQ(server.request_count(), 1u);
    EXPECT_EQ(pacer.counts().streak, 0u);
    EXPECT_EQ(pacer.counts().refusals, 0u);
    EXPECT_EQ(pacer.counts().in_flight, 0u);
}

}  // namespace
}  // namespace vorlaquin::netkit
