// The change-marker commands (`change.add`, `change.update`, `change.remove`): the owner's dated
// markers on an app's change timeline, `change_events` rows of kind `manual`. The events the system
// records itself (publish, listing, version) are neither edited nor removed here: for them the
// commands answer "marker {id} not found".
//
// A marker's day lies between the same calendar day three years back and today, both included,
// where today is the engine clock's date in local time (a marker set in the evening west of UTC is
// not refused as being in the future). Three years back keeps the day of the month, clamped to the
// end of a shorter month.
//
// Every command succeeds with its one project id, which the dispatcher announces. Each database
// step takes the engine's database lock for itself; `change.add` writes in one transaction, so a
// refused marker leaves nothing behind.
#pragma once

#include <cstdint>
#include <string_view>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/alert_commands.hpp"

namespace vorlaquin::engine {

inline constexpr int kMarkerYearsBack = 3;

HandlerResult run_command(Engine& engine, const ChangeAdd& command);
HandlerResult run_command(Engine& engine, const ChangeUpdate& command);
HandlerResult run_command(Engine& engine, const ChangeRemove& command);

// The marker day of `text` (trimmed, "%Y-%m-%d"): `invalid_input` "'{text}' is not a date (use
// YYYY-MM-DD)" with the text as sent, "a marker can't be in the future", or "a marker can go back
// at most 3 years".
ApiResult<Day> parse_marker_day(const Engine& engine, std::string_view text);

// The project of the manual marker `marker_id`; `not_found` "marker {id} not found" for a missing
// event and for an event of another kind.
ApiResult<std::int64_t> load_manual_marker(Engine& engine, std::int64_t marker_id);

}  // namespace vorlaquin::engine
