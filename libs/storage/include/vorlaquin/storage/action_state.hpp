// The owner's choice on each next action (`action_state`): one row per action fingerprint, an
// identity that stays the same across recomputations, with its status, its dates and an opaque
// JSON display copy of the action. The meaning of the statuses belongs to the actions view.
//
// Operations run on the connection the caller holds. Failures: InvalidInput "an action needs a
// fingerprint and a rule" on save (nothing written); `Database` for statement failures and stored
// values that cannot be read (status: "unknown action status {}").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

enum class ActionStatus { open, snoozed, done, dismissed, resolved };

template <>
struct EnumText<ActionStatus> {
    static constexpr std::array<std::string_view, 5> words{"open", "snoozed", "done", "dismissed",
                                                           "resolved"};
    static constexpr std::string_view unknown = "unknown action status {}";
};

struct ActionStateRow {
    std::string fingerprint;
    std::int64_t project_id = 0;
    std::string rule;
    std::string market;  // empty for an app-wide action
    std::string subject;
    ActionStatus status = ActionStatus::open;
    std::optional<UtcTime> snoozed_until;
    std::optional<UtcTime> done_at;
    std::optional<UtcTime> fixed_at;
    std::optional<UtcTime> resolved_at;
    std::optional<std::string> metric_at_done;
    std::string snapshot;  // JSON text, opaque here
    UtcTime first_seen;
    UtcTime last_seen;
    UtcTime updated_at;

    bool operator==(const ActionStateRow&) const = default;
};

inline constexpr std::string_view action_state_columns =
    "fingerprint, project_id, rule, market, subject, status, snoozed_until, done_at, fixed_at, "
    "resolved_at, metric_at_done, snapshot, first_seen, last_seen, updated_at";

StorageResult<ActionStateRow> action_state_from_row(const Row& row, int first = 0);

// Replaces the whole row of the fingerprint (texts stored as given).
Status save_action_state(Connection& conn, const ActionStateRow& row);
StorageResult<std::optional<ActionStateRow>> read_action_state(Connection& conn,
                                                               std::string_view fingerprint);
// By first_seen, then fingerprint.
StorageResult<std::vector<ActionStateRow>> list_action_states(Connection& conn,
                                                              std::int64_t project_id);
// Rows first seen at or after `since`.
StorageResult<std::uint64_t> count_actions_since(Connection& conn, std::int64_t project_id,
                                                 UtcTime since);

}  // namespace vorlaquin::storage
