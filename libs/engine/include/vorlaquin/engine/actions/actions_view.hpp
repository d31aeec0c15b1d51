// The actions view (`get_actions`): the next actions of one own app, or of every app of kind
// "mine", reconciled with what the owner decided about each (`action_state` rows) and returned in a
// fixed order with counts per status.
//
// Reading the view writes: it is the moment at which each action's state advances (a new action
// gets its row, one that stops firing is resolved, a snooze ends, a done one is confirmed fixed or
// reopened after 14 days). Each app is reconciled in one transaction under the database lock; its
// actions are computed (`project_next_actions`) before the lock is taken. Rows are compared field
// by field and written only when something differs, so a second view on the same day with
// unchanged data writes nothing. New rows are limited to 25 per app per UTC day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/actions/next_actions.hpp"
#include "vorlaquin/engine/actions/records.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;
class FieldSink;

inline constexpr std::int64_t kDoneRecheckSeconds = 1'209'600;     // 14 days
inline constexpr std::int64_t kResolvedVisibleSeconds = 2'592'000;  // 30 days

struct ActionCounts {
    std::uint32_t open = 0;
    std::uint32_t snoozed = 0;
    std::uint32_t done = 0;
    std::uint32_t dismissed = 0;
    std::uint32_t resolved = 0;
};

struct ActionsView {
    std::optional<std::string> project_id;  // the argument exactly as given; none: every own app
    Day today{};
    std::vector<ActionItem> items;
    ActionCounts counts;
};

// The row that reconciliation makes of a stored row (`firing`: the rule still produces the action;
// `fresh_snapshot`: its display copy now, when firing). Pure.
storage::ActionStateRow reconcile_action_row(const storage::ActionStateRow& stored, bool firing,
                                             const std::optional<std::string>& fresh_snapshot,
                                             UtcTime now);

// The items of one app, unsorted; one transaction. Errors of computing, reading or writing roll
// the app's changes back.
ApiResult<std::vector<ActionItem>> reconcile_project_actions(Engine& engine,
                                                             const storage::ProjectRow& project);

// The same for actions already computed (`project_next_actions` gives them).
ApiResult<std::vector<ActionItem>> reconcile_computed_actions(Engine& engine,
                                                              const storage::ProjectRow& project,
                                                              const ProjectActions& computed);

// Status, then impact (highest first), app name, fingerprint.
void order_action_items(std::vector<ActionItem>& items);

ApiResult<ActionsView> build_actions_view(Engine& engine,
                                          const std::optional<std::string>& project_id);

void write_actions_view(FieldSink& sink, const ActionsView& view);

}  // namespace vorlaquin::engine
