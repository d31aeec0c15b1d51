// `actions.setStatus`: the owner's decision on one next action (open, snoozed, done, dismissed),
// written to its `action_state` row. "resolved" belongs to the app (the actions view sets it when
// the problem goes away). Marking an action done stores the rule's metric of that moment, measured
// on freshly computed inputs of the action's app, so the view can later show it beside the metric
// now. Succeeds with the action's project id, which the dispatcher announces.
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/alert_commands.hpp"

namespace vorlaquin::engine {

inline constexpr std::uint32_t kDefaultSnoozeDays = 7;
inline constexpr std::uint32_t kMaxSnoozeDays = 365;

HandlerResult run_command(Engine& engine, const ActionsSetStatus& command);

}  // namespace vorlaquin::engine
