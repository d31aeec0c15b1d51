#include "event_forwarding.hpp"

#include <deque>

#include <gtest/gtest.h>

#include "fake_shell.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::desktop {
namespace {

class ScriptedReceiver final : public EngineEventReceiver {
  public:
    explicit ScriptedReceiver(std::deque<EventReceipt> items) : items_(std::move(items)) {}
    EventReceipt receive() override {
        if (items_.empty()) return EventsClosed{};
        auto item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

  private:
    std::deque<EventReceipt> items_;
};

TEST(EngineEventName, EachKindHasItsFixedName) {
    EXPECT_EQ(engine_event_name(EngineEventKind::state_changed), "state://changed");
    EXPECT_EQ(engine_event_name(EngineEventKind::job), "jobs://progress");
    EXPECT_EQ(engine_event_name(EngineEventKind::update_status), "updates://changed");
    EXPECT_EQ(engine_event_name(EngineEventKind::rank_alert), "alerts://rank");
    EXPECT_EQ(engine_event_name(EngineEventKind::screenshots_render), "screenshots://render");
}

TEST(ForwardEngineEvents, EmitsInOrderAndRefreshesEverythingAfterALag) {
    FakeShell shell;
    testkit::LogCapture logs;
    ScriptedReceiver receiver({
        ForwardedEvent{EngineEventKind::state_changed, R"({"projectIds":["3","5"]})"},
        EventsLagged{88},
        ForwardedEvent{EngineEventKind::job, R"({"id":"7"})"},
    });
    forward_engine_events(shell, receiver);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(shell.emitted, (std::vector<P>{{"state://changed", R"({"projectIds":["3","5"]})"},
                                             {"state://changed", R"({"projectIds":null})"},
                                             {"jobs://progress", R"({"id":"7"})"}}));
    auto lagged = logs.with_message("event forwarder lagged");
    ASSERT_EQ(lagged.size(), 1u);
    EXPECT_EQ(lagged[0].level, LogLevel::warn);
    EXPECT_EQ(lagged[0].target, "vorlaquin_desktop_lib::events");
    EXPECT_EQ(*lagged[0].field("n"), "88");
}

TEST(ForwardEngineEvents, AFailedEmitIsLoggedAndTheNextEventsStillGo) {
    FakeShell shell;
    shell.fail_emits_named = "alerts://rank";
    testkit::LogCapture logs;
    ScriptedReceiver receiver({
        ForwardedEvent{EngineEventKind::rank_alert, "{}"},
        ForwardedEvent{EngineEventKind::screenshots_render, R"({"projectId":"1"})"},
    });
    forward_engine_events(shell, receiver);
    ASSERT_EQ(shell.emitted.size(), 1u);
    EXPECT_EQ(shell.emitted[0].first, "screenshots://render");
    auto failed = logs.with_message("cannot emit event");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(*failed[0].field("channel"), "alerts://rank");
    EXPECT_EQ(*failed[0].field("error"), "no page");
}

TEST(ForwardEngineEvents, EndsQuietlyWhenTheChannelCloses) {
    FakeShell shell;
    testkit::LogCapture logs;
    ScriptedReceiver receiver({});
    forward_engine_events(shell, receiver);
    EXPECT_TRUE(shell.emitted.empty());
    EXPECT_TRUE(logs.events().empty());
}

}  // namespace
}  // namespace vorlaquin::desktop
