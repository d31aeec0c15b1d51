#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/actions/actions_view.hpp"
#include "vorlaquin/engine/commands/action_states.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/storage/action_state.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono_literals;

class ActionsViewTest : public testing::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        project_ = view_project(storage::ProjectKind::mine);
    }
    storage::ProjectRow view_project(storage::ProjectKind kind) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<storage::ProjectRow> {
            auto row = storage::new_project_row(Store::apple, kind, "Snapix", "us");
            row.store_app_id = kind == storage::ProjectKind::mine ? "123" : "456";
            const auto id = VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
            return storage::read_project(conn, id);
        });
    }
    // Candidates about "phrase {i}" with impact `first_impact + i`, highest impact first.
    ProjectActions view_actions(int count, int first_impact = 31) {
        ProjectActions computed;
        computed.inputs.app_key = "123";
        for (int i = count - 1; i >= 0; --i) {
            rules::ActionCandidate c;
            c.action.rule = "push_top10";
            c.action.key = {"us", "phrase " + std::to_string(i)};
            c.action.title = "Push 'phrase " + std::to_string(i) + "'";
            c.action.target = rules::KeywordTarget{"us", 100 + i};
            c.impact = static_cast<std::uint8_t>(first_impact + i);
            c.fingerprint = rules::action_fingerprint("push_top10", Store::apple, "123", "us",
                                                      c.action.key.subject);
            computed.actions.push_back(std::move(c));
        }
        return computed;
    }
    std::vector<ActionItem> reconcile(const ProjectActions& computed) {
        auto items = reconcile_computed_actions(*engine_, project_, computed);
        EXPECT_TRUE(items.has_value()) << (items ? "" : items.error().message);
        return items ? std::move(*items) : std::vector<ActionItem>{};
    }
    std::vector<storage::ActionStateRow> rows() {
        return db([&](storage::Connection& conn) {
            return storage::list_action_states(conn, project_.id);
        });
    }
    void edit_row(const std::function<void(storage::ActionStateRow&)>& edit) {
        auto row = rows().at(0);
        edit(row);
        db([&](storage::Connection& conn) { return storage::save_action_state(conn, row); });
    }

    storage::ProjectRow project_;
};

TEST_F(ActionsViewTest, TwentyFiveNewActionsADayHighestImpactFirst) {
    const auto computed = view_actions(30);
    auto items = reconcile(computed);
    EXPECT_EQ(items.size(), 25u);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 25u);
    for (const auto& item : items) EXPECT_GE(item.shown.impact, 36);  // the 5 lowest wait

    clock_->advance(1h);
    items = reconcile(computed);
    EXPECT_EQ(items.size(), 25u);
    EXPECT_EQ(rows(), stored);  // the same day with unchanged data writes nothing

    clock_->advance(24h);
    items = reconcile(computed);
    EXPECT_EQ(items.size(), 30u);
    EXPECT_EQ(rows().size(), 30u);
    order_action_items(items);
    EXPECT_EQ(items.front().shown.impact, 60);
    EXPECT_EQ(items.front().first_seen, stored.front().first_seen);
}

TEST_F(ActionsViewTest, StoppedActionIsResolvedFromItsCopyForThirtyDays) {
    const auto one = view_actions(1);
    reconcile(one);
    const ProjectActions none;
    auto items = reconcile(none);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].status, storage::ActionStatus::resolved);
    EXPECT_FALSE(items[0].firing);
    EXPECT_EQ(items[0].shown.title, "Push 'phrase 0'");
    EXPECT_EQ(items[0].shown.go.keyword_id, "100");

    clock_->advance(std::chrono::seconds(kResolvedVisibleSeconds));
    EXPECT_EQ(reconcile(none).size(), 1u);  // exactly 30 days still shows
    clock_->advance(1s);
    EXPECT_TRUE(reconcile(none).empty());
    EXPECT_EQ(rows().size(), 1u);  // kept, hidden

    items = reconcile(one);  // fires again
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].status, storage::ActionStatus::open);
    EXPECT_FALSE(rows()[0].resolved_at.has_value());
}

TEST_F(ActionsViewTest, DoneActionStillFiringReopensAfterFourteenDays) {
    const auto one = view_actions(1);
    reconcile(one);
    const UtcTime done_at = clock_->now();
    edit_row([&](storage::ActionStateRow& row) {
        row.status = storage::ActionStatus::done;
        row.done_at = done_at;
        row.metric_at_done = R"({"label":"Rank","text":"#14","value":14})";
    });
    auto items = reconcile(one);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].status, storage::ActionStatus::done);
    EXPECT_EQ(items[0].done_check, ActionDoneCheck::still_firing);
    ASSERT_TRUE(items[0].metric_at_done.has_value());
    EXPECT_EQ(items[0].metric_at_done->value, 14.0);

    clock_->set_now(done_at + std::chrono::seconds(kDoneRecheckSeconds) - 1s);
    EXPECT_EQ(reconcile(one)[0].status, storage::ActionStatus::done);
    clock_->set_now(done_at + std::chrono::seconds(kDoneRecheckSeconds));
    items = reconcile(one);
    EXPECT_EQ(items[0].status, storage::ActionStatus::open);
    EXPECT_FALSE(items[0].done_at.has_value());
    EXPECT_FALSE(items[0].metric_at_done.has_value());
}

TEST_F(ActionsViewTest, DoneActionThatStopsFiringIsConfirmedFixed) {
    const auto one = view_actions(1);
    reconcile(one);
    edit_row([&](storage::ActionStateRow& row) {
        row.status = storage::ActionStatus::done;
        row.done_at = clock_->now();
    });
    clock_->advance(1h);
    const auto items = reconcile(ProjectActions{});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].done_check, ActionDoneCheck::confirmed_fixed);
    EXPECT_TRUE(rows()[0].fixed_at.has_value());
}

TEST_F(ActionsViewTest, UnreadableDisplayCopyHidesItsAction) {
    reconcile(view_actions(1));
    edit_row([](storage::ActionStateRow& row) { row.snapshot = R"({"title":"x"})"; });
    testkit::LogCapture logs;
    EXPECT_TRUE(reconcile(ProjectActions{}).empty());
    const auto warned = logs.with_message("actions: unreadable display copy");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(*warned[0].field("action"), rows()[0].fingerprint);
    EXPECT_EQ(rows()[0].snapshot, R"({"title":"x"})");
}

TEST_F(ActionsViewTest, CompetitorGivesNoItemsAndTheQueryEchoesTheId) {
    const auto rival = view_project(storage::ProjectKind::competitor);
    const auto view = build_actions_view(*engine_, std::to_string(rival.id));
    ASSERT_TRUE(view.has_value()) << view.error().message;
    EXPECT_TRUE(view->items.empty());
    EXPECT_EQ(view->project_id, std::to_string(rival.id));

    const auto all = run_query(*engine_, "get_actions", nlohmann::json::object());
    ASSERT_TRUE(all.has_value()) << all.error().message;
    EXPECT_TRUE((*all)["projectId"].is_null());
    EXPECT_EQ((*all)["items"], nlohmann::json::array());
    EXPECT_EQ((*all)["counts"]["open"], 0);
    EXPECT_EQ((*all)["today"], format_day(utc_day(clock_->now())));

    EXPECT_EQ(build_actions_view(*engine_, std::string("0")).error().code, "invalid_input");
    EXPECT_EQ(build_actions_view(*engine_, std::string("404")).error().code, "not_found");
}

TEST_F(ActionsViewTest, SetStatusWritesTheOwnersChoice) {
    reconcile(view_actions(1));
    const std::string fp = rows()[0].fingerprint;
    const struct {
        ActionsSetStatus command;
        std::string code;
        std::string message;
    } refused[] = {
        {{"nope", ActionStatus::open, std::nullopt}, "not_found", "action nope not found"},
        {{fp, ActionStatus::resolved, std::nullopt}, "invalid_input",
         "resolved is set by the app when the problem goes away"},
        {{fp, ActionStatus::snoozed, 0u}, "invalid_input", "snooze for 1 to 365 days"},
        {{fp, ActionStatus::snoozed, 366u}, "invalid_input", "snooze for 1 to 365 days"},
    };
    for (const auto& c : refused) {
        const auto got = run_command(*engine_, c.command);
        ASSERT_FALSE(got.has_value()) << c.message;
        EXPECT_EQ(got.error().code, c.code);
        EXPECT_EQ(got.error().message, c.message);
    }

    ASSERT_TRUE(run_command(*engine_, ActionsSetStatus{" " + fp + " ", ActionStatus::snoozed, {}}));
    auto row = rows()[0];
    EXPECT_EQ(row.status, storage::ActionStatus::snoozed);
    EXPECT_EQ(row.snoozed_until, clock_->now() + std::chrono::days(7));
    auto items = reconcile(view_actions(1));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].status, storage::ActionStatus::snoozed);

    clock_->advance(std::chrono::days(7));
    EXPECT_EQ(reconcile(view_actions(1))[0].status, storage::ActionStatus::open);

    const auto done = run_command(*engine_, ActionsSetStatus{fp, ActionStatus::done, {}});
    ASSERT_TRUE(done.has_value()) << done.error().message;
    EXPECT_EQ(**done, std::vector<std::int64_t>{project_.id});
    row = rows()[0];
    EXPECT_EQ(row.done_at, clock_->now());
    EXPECT_FALSE(row.snoozed_until.has_value());
    EXPECT_FALSE(row.metric_at_done.has_value());  // the rule no longer measures this phrase
}

}  // namespace
}  // namespace vorlaquin::engine
