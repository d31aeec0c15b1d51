#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/events.hpp"

namespace vorlaquin::engine {
namespace {

TEST(BroadcastTest, ReceiverThatReadsNothingIsToldHowManyItLost) {
    EventSender sender(kEventCapacity);
    EventReceiver rx = sender.subscribe();
    // Sending never waits: 600 sends to a receiver that reads none all return.
    for (std::int64_t i = 0; i < 600; ++i) {
        sender.send(ScreenshotsRenderRequest{i});
    }
    auto first = rx.try_recv();
    ASSERT_TRUE(first.lagged());
    EXPECT_EQ(*first.lagged(), 88u);
    auto next = rx.try_recv();
    ASSERT_NE(next.event(), nullptr);
    EXPECT_EQ(std::get<ScreenshotsRenderRequest>(*next.event()).project_id, 88);
}

TEST(BroadcastTest, OneEventOverCapacityLosesExactlyTheFirst) {
    BroadcastSender<int> sender(512);
    auto rx = sender.subscribe();
    for (int i = 0; i < 513; ++i) sender.send(i);
    EXPECT_EQ(rx.try_recv().lagged(), std::optional<std::uint64_t>(1));
    EXPECT_EQ(*rx.try_recv().event(), 1);
}

TEST(BroadcastTest, EveryReceiverGetsEveryEventInOrderAndClosingIsReported) {
    auto sender = std::make_unique<BroadcastSender<int>>(8);
    sender->send(-1);  // nobody listens: dropped
    auto a = sender->subscribe();
    auto b = sender->subscribe();
    for (int i = 0; i < 3; ++i) sender->send(i);
    for (auto* rx : {&a, &b}) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(*rx->try_recv().event(), i);
        EXPECT_TRUE(rx->try_recv().empty());
    }
    sender.reset();
    EXPECT_TRUE(a.recv_for(std::chrono::seconds(5)).closed());
}

std::string payload(const EngineEvent& e) {
    auto p = event_payload(e);
    EXPECT_TRUE(p.has_value());
    return p->dump();
}

TEST(EventPayloadTest, StateChangedProjectIds) {
    EXPECT_EQ(payload(StateChanged{}), R"({"projectIds":null})");
    EXPECT_EQ(payload(StateChanged{std::vector<std::int64_t>{}}), R"({"projectIds":[]})");
    EXPECT_EQ(payload(StateChanged{std::vector<std::int64_t>{42, 3}}),
              R"({"projectIds":["42","3"]})");
    EXPECT_EQ(event_channel(StateChanged{}), "state://changed");
}

TEST(EventPayloadTest, JobViewMembersInOrder) {
    Job job;
    job.id = 9;
    job.kind = JobKind::reviews;
    job.label = "Syncing reviews";
    job.status = JobStatus::stopped;
    job.done = 1;
    job.total = 2;
    job.started_at = UtcTime{std::chrono::milliseconds(1'740'821'405'123)};
    job.ai_pause = AiPauseView{std::nullopt, "out of usage", std::nullopt,
                               UtcTime{std::chrono::milliseconds(1'740'821'465'000)}};
    EXPECT_EQ(event_channel(job), "jobs://progress");
    EXPECT_EQ(payload(job),
              R"({"id":"9","kind":"reviews","projectId":null,"label":"Syncing reviews",)"
              R"("status":"stopped","done":1,"total":2,"etaSeconds":null,)"
              R"("startedAt":"2025-03-01T09:30:05Z","finishedAt":null,"error":null,)"
              R"("manual":false,"message":null,"pausedUntil":null,"aiPause":{"provider":null,)"
              R"("message":"out of usage","resetsAt":null,"resumesAt":"2025-03-01T09:31:05Z"}})");
}

TEST(EventPayloadTest, UpdateProgressIsRoundedHalfAwayFromZero) {
    struct Case {
        std::optional<double> progress;
        std::string wire;
    };
    for (const Case& c : std::vector<Case>{{41.5, "42"},
                                           {-0.4, "0"},
                                           {std::nan(""), "0"},
                                           {std::nullopt, "null"},
                                           {1e300, "9223372036854775807"}}) {
        UpdateStatus s{UpdateState::downloading, "0.10.0"};
        s.progress = c.progress;
        EXPECT_EQ(update_status_json(s)["progress"].dump(), c.wire);
    }
}

TEST(EventPayloadTest, RankAlertKeepsMissingRanksAsNull) {
    RankAlertEvent alert;
    alert.project_id = 4;
    alert.alert_id = 11;
    alert.from = 12;
    alert.kind = RankAlertKind::entered_top10;
    auto p = event_payload(alert);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)["from"], 12);
    EXPECT_TRUE((*p)["to"].is_null());
    EXPECT_EQ((*p)["alertId"], "11");
    EXPECT_EQ((*p)["kind"], "entered_top10");
}

}  // namespace
}  // namespace vorlaquin::engine
