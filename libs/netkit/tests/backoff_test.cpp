#include "vorlaquin/netkit/backoff.hpp"

#include <deque>

#include <gtest/gtest.h>

#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::netkit {
namespace {

using namespace std::chrono_literals;

TEST(HeaderReaders, ReadSecondsAndCounts) {
    struct Case {
        std::string value;
        std::optional<Duration> seconds;
        std::optional<std::uint32_t> count;
    } cases[] = {
        {"120", 120s, 120u},
        {" 1.5\t", 1500ms, std::nullopt},
        {"+7", 7s, 7u},
        {"0", 0ms, 0u},
        {"-1", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"4294967295", 4294967295s, 4294967295u},
        {"4294967296", 4294967296s, std::nullopt},
        {"12\xc3\xa9", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        HeaderList headers{{"Retry-After", c.value}, {"retry-after", "99"}};
        EXPECT_EQ(retry_after(headers), c.seconds) << c.value;
        EXPECT_EQ(read_header_u32(headers, "RETRY-AFTER"), c.count) << c.value;
    }
    EXPECT_EQ(retry_after({}), std::nullopt);
}

HttpResponse answer(std::uint16_t status, HeaderList headers = {}) {
    HttpResponse r;
    r.status = status;
    r.headers = std::move(headers);
    return r;
}

TEST(SendWithBackoff, ResendsThrottlesWithServerHintsThenDoublingDelays) {
    ManualClock clock;
    testkit::LogCapture logs;
    std::deque<HttpResponse> script{answer(429, {{"retry-after", "2"}}),
                                    answer(503, {{"ratelimit-reset", "300"}}), answer(502),
                                    answer(504), answer(200)};
    BackoffPolicy policy{1s, 3s, 60s, 5, 0};
    int sends = 0;
    auto r = send_with_backoff(
        policy,
        [&]() -> Result<HttpResponse, NetError> {
            ++sends;
            auto next = script.front();
            script.pop_front();
            return next;
        },
        clock);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(sends, 5);
    // retry-after 2 s; ratelimit-reset capped by max_wait; then the delay, doubled after every
    // resend from 1 s and capped at max_delay 3 s.
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{2s, 60s, 3s, 3s}));
    EXPECT_EQ(*logs.with_message("retrying after backoff").at(1).field("attempt"), "1");
}

TEST(SendWithBackoff, StopsOnOtherStatusesLastAttemptAndFailures) {
    ManualClock clock;
    BackoffPolicy policy{1s, 30s, 60s, 2, 0};
    int sends = 0;
    auto always_503 = [&]() -> Result<HttpResponse, NetError> {
        ++sends;
        return answer(503);
    };
    auto r = send_with_backoff(policy, always_503, clock);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(sends, 3);

    sends = 0;
    auto not_found = [&]() -> Result<HttpResponse, NetError> {
        ++sends;
        return answer(404);
    };
    EXPECT_EQ(send_with_backoff(policy, not_found, clock)->status, 404);
    EXPECT_EQ(sends, 1);

    auto broken = []() -> Result<HttpResponse, NetError> {
        return unexpected(NetError::transport("reset"));
    };
    EXPECT_EQ(send_with_backoff(policy, broken, clock).error(), NetError::transport("reset"));
}

TEST(RateGate, SpacesTurnsAndClosesOnLowQuota) {
    ManualClock clock;
    RateGate gate(500ms);
    gate.wait_turn(clock);
    gate.wait_turn(clock);
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{500ms}));

    BackoffPolicy policy{1s, 30s, 20s, 3, 5};
    gate.note_quota(policy, {{"ratelimit-remaining", "10"}, {"ratelimit-reset", "60"}}, clock);
    gate.note_quota(policy, {{"ratelimit-remaining", "1"}}, clock);
    clock.clear_sleeps();
    gate.wait_turn(clock);
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{500ms}));

    gate.note_quota(policy, {{"ratelimit-remaining", "4"}, {"ratelimit-reset", "60"}}, clock);
    clock.clear_sleeps();
    gate.wait_turn(clock);
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{20s}));  // max_wait
}

}  // namespace
}  // namespace vorlaquin::netkit
