#include <gtest/gtest.h>

#include "action_test_support.hpp"
#include "commands_test_support.hpp"
#include "vorlaquin/engine/commands/dispatch.hpp"
#include "vorlaquin/storage/jobs.hpp"

namespace vorlaquin::engine::testing {
namespace {

using storage::JobState;

class DispatchTest : public CommandFixture {
  protected:
    ApiStatus dispatch(std::string_view command, CommandOrigin origin) {
        return dispatch_action(*engine_, read_ok(command), origin);
    }

    std::int64_t add_job(JobState state) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row = VQ_TRY(
                storage::insert_job(conn, {.kind = "check", .payload = "{}"}, clock_->now()));
            if (state != JobState::queued) {
                VQ_TRY(storage::finish_job(conn, row.id, state, std::nullopt, clock_->now()));
            }
            return row.id;
        });
    }
};

TEST_F(DispatchTest, AnAgentsRefusedCommandRunsNothingAndAnnouncesNothing) {
    add_job(JobState::done);
    auto rx = engine_->subscribe();
    for (auto command : {R"({"type":"updates.install"})",
                         R"({"type":"alerts.channels.save","email":false,"digest":"instant"})",
                         R"({"type":"ai.key.set","provider":"openrouter","key":"k"})"}) {
        auto refused = dispatch(command, CommandOrigin::agent);
        ASSERT_FALSE(refused) << command;
        EXPECT_EQ(refused.error().code, "not_approved") << command;
    }
    EXPECT_EQ(host_->installs.load(), 0);
    EXPECT_TRUE(drain(rx).empty());
}

TEST_F(DispatchTest, AnEmptyListAnnouncesEveryProjectOnce) {
    const auto done = add_job(JobState::done);
    const auto queued = add_job(JobState::queued);
    auto rx = engine_->subscribe();
    ASSERT_TRUE(dispatch(R"({"type":"jobs.clear"})", CommandOrigin::agent));
    EXPECT_EQ(state_changes(drain(rx)), std::vector<StateChanged>{StateChanged{std::nullopt}});
    auto remaining = db([](storage::Connection& conn) { return storage::list_recent_jobs(conn); });
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining.front().id, queued);
    EXPECT_NE(remaining.front().id, done);
}

TEST_F(DispatchTest, NoListAnnouncesNothing) {
    auto rx = engine_->subscribe();
    ASSERT_TRUE(dispatch(R"({"type":"updates.check"})", CommandOrigin::app));
    const auto events = drain(rx);
    EXPECT_TRUE(state_changes(events).empty());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<UpdateStatus>(events.front()), host_->status);
}

TEST_F(DispatchTest, AFailedHandlerAnnouncesNothingAndItsErrorComesBackUnchanged) {
    host_->check_error = api_error("update_failed", "the update server did not answer");
    auto rx = engine_->subscribe();
    auto failed = dispatch(R"({"type":"updates.check"})", CommandOrigin::agent);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), *host_->check_error);
    EXPECT_TRUE(drain(rx).empty());
}

TEST_F(DispatchTest, ScreenshotsRenderAsksTheWindowAndAnnouncesTheProject) {
    auto rx = engine_->subscribe();
    auto bad =
        dispatch(R"({"type":"screenshots.render","projectId":"twelve"})", CommandOrigin::app);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), api_error("invalid_input", "invalid project id \"twelve\""));
    EXPECT_TRUE(drain(rx).empty());

    // No project 999 exists; the row is not read.
    ASSERT_TRUE(
        dispatch(R"({"type":"screenshots.render","projectId":" 999 "})", CommandOrigin::agent));
    const auto events = drain(rx);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<ScreenshotsRenderRequest>(events[0]), ScreenshotsRenderRequest{999});
    EXPECT_EQ(std::get<StateChanged>(events[1]), (StateChanged{std::vector<std::int64_t>{999}}));
}

TEST_F(DispatchTest, GroupsStillToComeAnswerUnsupportedForEveryOrigin) {
    for (auto command : {
             R"({"type":"audit.dismiss","projectId":"1","appId":"2"})",
             R"({"type":"pricing.publish","projectId":"1","approval":"yes please"})",
             R"({"type":"ai.select","provider":"codex"})",
             R"({"type":"optimizer.export","projectId":"1","format":"csv"})",
             R"({"type":"reviews.sync","projectId":"1"})",
         }) {
        const Action action = read_ok(command);
        const ApiError expected = api_error(
            "unsupported", std::string(action_wire_name(action)) + " is not available yet");
        auto rx = engine_->subscribe();
        for (auto origin : {CommandOrigin::app, CommandOrigin::agent}) {
            auto got = dispatch_action(*engine_, action, origin);
            ASSERT_FALSE(got) << command;
            EXPECT_EQ(got.error(), expected) << command;
        }
        EXPECT_TRUE(drain(rx).empty()) << command;
    }
}

}  // namespace
}  // namespace vorlaquin::engine::testing
