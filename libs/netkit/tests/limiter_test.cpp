#include "vorlaquin/netkit/limiter.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

using namespace std::chrono_literals;

class LimiterTest : public ::testing::Test {
  protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Limiter limiter{LimiterSettings{}, clock};

    void join_apple_group() {
        limiter.set_group_policy("apple", HostPolicy{0.0, 600ms, 425ms});
        for (auto key : {"apple-search", "apple-itunes", "apple-web"}) {
            limiter.join_group(key, "apple");
        }
    }
};

TEST_F(LimiterTest, SpacesOneKeyByDefaultInterval) {
    EXPECT_EQ(limiter.acquire("a"), 0ms);
    EXPECT_EQ(limiter.acquire("a"), 1200ms);
    EXPECT_EQ(limiter.acquire("a"), 2400ms);
    EXPECT_EQ(limiter.acquire("b"), 0ms);
    clock->advance(5s);
    EXPECT_EQ(limiter.acquire("a"), 0ms);
    EXPECT_EQ(limiter.counts("a").granted, 4u);
}

TEST_F(LimiterTest, FastSettingUsesFastIntervals) {
    Limiter fast{LimiterSettings{10s, 4.0, 300, true}, clock};
    fast.set_host_policy("p", HostPolicy{0.0, 2s, 500ms});
    EXPECT_EQ(fast.acquire("d"), 0ms);
    EXPECT_EQ(fast.acquire("d"), 850ms);
    EXPECT_EQ(fast.acquire("p"), 0ms);
    EXPECT_EQ(fast.acquire("p"), 500ms);
    EXPECT_EQ(fast.request_time(), 850ms);
}

TEST_F(LimiterTest, SwitchingToFastShortensTheNextSteps) {
    EXPECT_EQ(limiter.request_time(), 1200ms);
    limiter.set_fast(true);
    EXPECT_EQ(limiter.request_time(), 850ms);
    EXPECT_EQ(limiter.acquire("a"), 0ms);
    EXPECT_EQ(limiter.acquire("a"), 850ms);
    limiter.set_fast(false);
    EXPECT_EQ(limiter.request_time(), 1200ms);
}

TEST_F(LimiterTest, GroupSpacesKeysThatAreFreeThemselves) {
    join_apple_group();
    EXPECT_EQ(limiter.acquire("apple-itunes"), 0ms);
    EXPECT_EQ(limiter.acquire("apple-search"), 600ms);
    EXPECT_EQ(limiter.acquire("apple-web"), 1200ms);
    EXPECT_EQ(limiter.acquire("apple-itunes"), 1800ms);
}

TEST_F(LimiterTest, JitterStretchesStepsUpToItsFraction) {
    limiter.set_host_policy("j", HostPolicy{0.25, 1s, 1s});
    Duration previous = limiter.acquire("j");
    for (int i = 0; i < 50; ++i) {
        Duration wait = limiter.acquire("j");
        Duration step = wait - previous;
        EXPECT_GE(step, 1000ms);
        EXPECT_LE(step, 1250ms);
        previous = wait;
    }
}

TEST_F(LimiterTest, ThrottlesEscalateOncePerWindowAndCoolDownByTable) {
    EXPECT_EQ(limiter.throttled(429, std::nullopt), NetError::blocked(429, 5min));
    clock->advance(1s);
    EXPECT_EQ(limiter.throttled(429, std::nullopt), NetError::blocked(429, 15min));
    clock->advance(1s);
    EXPECT_EQ(limiter.throttled(403, std::nullopt), NetError::blocked(403, 30min));
    EXPECT_EQ(limiter.throttled(429, std::nullopt), NetError::blocked(429, 30min));
    EXPECT_EQ(limiter.multiplier(), 2.0);
    limiter.success();
    EXPECT_EQ(limiter.throttled(429, std::nullopt), NetError::blocked(429, 5min));
    clock->advance(10s);
    limiter.throttled(429, std::nullopt);
    EXPECT_EQ(limiter.multiplier(), 4.0);
    clock->advance(10s);
    limiter.throttled(429, std::nullopt);
    EXPECT_EQ(limiter.multiplier(), 4.0);  // capped at max_slowdown
}

TEST_F(LimiterTest, ServerDelayWinsOnlyWhenLongerThanCoolDown) {
    EXPECT_EQ(limiter.throttled(429, 60s).pause, 5min);
    limiter.success();
    EXPECT_EQ(limiter.throttled(429, 3600s).pause, 3600s);
}

TEST_F(LimiterTest, MultiplierStretchesIntervalsAndRecoversAfterSuccessRuns) {
    limiter.throttled(429, std::nullopt);
    clock->advance(10s);
    limiter.throttled(429, std::nullopt);
    ASSERT_EQ(limiter.multiplier(), 4.0);
    EXPECT_EQ(limiter.request_time(), 4800ms);
    EXPECT_EQ(limiter.acquire("x"), 0ms);
    EXPECT_EQ(limiter.acquire("x"), 4800ms);
    for (int i = 0; i < 300; ++i) limiter.success();
    EXPECT_EQ(limiter.multiplier(), 2.0);
    for (int i = 0; i < 299; ++i) limiter.success();
    EXPECT_EQ(limiter.multiplier(), 2.0);
    limiter.success();
    EXPECT_EQ(limiter.multiplier(), 1.0);
    for (int i = 0; i < 600; ++i) limiter.success();
    EXPECT_EQ(limiter.multiplier(), 1.0);
}

}  // namespace
}  // namespace vorlaquin::netkit
