#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/action_state.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

ActionStateRow action(std::string fingerprint, std::int64_t first_seen) {
    return {.fingerprint = std::move(fingerprint),
            .project_id = 1,
            .rule = "rank_drop",
            .market = "us",
            .subject = "photo",
            .status = ActionStatus::open,
            .snapshot = R"({"title":"t"})",
            .first_seen = at_ms(first_seen),
            .last_seen = at_ms(first_seen),
            .updated_at = at_ms(first_seen)};
}

class ActionState : public testing::HistoryRepoTest {};

TEST_F(ActionState, SaveReplacesTheWholeRow) {
    auto first = action(" fp ", 10);
    first.metric_at_done = "12";
    VQ_ASSERT_OK(save_action_state(conn(), first));
    auto second = action(" fp ", 20);
    second.status = ActionStatus::snoozed;
    second.snoozed_until = at_ms(1'700'000'000'123);
    VQ_ASSERT_OK(save_action_state(conn(), second));
    EXPECT_EQ(VQ_ASSERT_OK(read_action_state(conn(), " fp ")), second);
    EXPECT_EQ(VQ_ASSERT_OK(read_action_state(conn(), "fp")), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_state"), 1);
}

TEST_F(ActionState, BlankFingerprintOrRuleIsRefused) {
    auto no_rule = action("fp", 1);
    no_rule.rule = "\t";
    for (const auto& row : {action("  ", 1), no_rule}) {
        EXPECT_EQ(error_text(save_action_state(conn(), row)),
                  "invalid input: an action needs a fingerprint and a rule");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_state"), 0);
}

TEST_F(ActionState, ListOrderAndCountSince) {
    for (auto [fp, at] : {std::pair{"c", 5}, {"b", 5}, {"a", 9}, {"d", 1}}) {
        VQ_ASSERT_OK(save_action_state(conn(), action(fp, at)));
    }
    std::vector<std::string> order;
    for (const auto& a : VQ_ASSERT_OK(list_action_states(conn(), 1)))
        order.push_back(a.fingerprint);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(VQ_ASSERT_OK(count_actions_since(conn(), 1, at_ms(5))), 3u);
    EXPECT_EQ(VQ_ASSERT_OK(count_actions_since(conn(), 2, at_ms(0))), 0u);
}

TEST_F(ActionState, UnknownStatusFailsTheRead) {
    VQ_ASSERT_OK(save_action_state(conn(), action("fp", 1)));
    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE action_state SET status = 'later';"
                             "PRAGMA ignore_check_constraints = OFF"));
    EXPECT_EQ(error_text(read_action_state(conn(), "fp")),
              "database error: conversion error from type TEXT at index 5: unknown action "
              "status later");
}

}  // namespace
}  // namespace vorlaquin::storage
