// The records through which next actions leave the engine (`ActionItem` and its parts) and the
// display copy stored with each action (`ActionSnapshot`, column `snapshot` of `action_state`), so
// that an action can still be shown after its rule stops firing.
//
// The display copy is compact JSON with its keys in declared order: two equal snapshots always
// give byte-identical text, which the actions view relies on to tell whether a row changed. The
// readers accept an object in any key order or an array of the fields in record order, skip
// unknown keys and refuse duplicate keys, unknown words, trailing text and numbers out of range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/action_registry.hpp"
#include "vorlaquin/rules/next_action.hpp"
#include "vorlaquin/storage/action_state.hpp"

namespace vorlaquin::engine {

class FieldSink;

using rules::ActionBand;

enum class ActionDoneCheck : std::uint8_t { confirmed_fixed, still_firing };
enum class ActionGoKind : std::uint8_t { keyword, studio, audit, reviews, changes, rankings, analytics };
enum class ReplyFilter : std::uint8_t { all, replied, unreplied };

std::string_view action_status_word(storage::ActionStatus status);

struct ActionReviewsGo {
    std::vector<std::uint8_t> stars;  // empty: every rating
    ReplyFilter replied = ReplyFilter::all;
    std::optional<std::string> market;
    std::optional<std::string> search;
    bool operator==(const ActionReviewsGo&) const = default;
};

struct ActionGo {
    ActionGoKind kind = ActionGoKind::studio;
    std::optional<std::string> keyword_id;
    std::optional<std::string> country;
    std::optional<std::string> event_id;
    std::optional<ActionReviewsGo> reviews;
    bool operator==(const ActionGo&) const = default;
};

struct ActionSnapshot {
    std::string title;
    std::string why;
    std::vector<rules::ActionEvidence> evidence;
    std::uint8_t impact = 0;
    ActionBand band = ActionBand::low;
    std::optional<std::string> country;
    std::optional<std::string> locale;
    std::optional<std::string> phrase;
    ActionGo go;
    bool operator==(const ActionSnapshot&) const = default;
};

struct ActionItem {
    std::string id;  // the fingerprint
    std::string project_id;
    std::string app_name;
    Store store = Store::apple;
    std::string rule;
    ActionSnapshot shown;  // title, why, evidence, impact, band, country, locale, phrase, go
    storage::ActionStatus status = storage::ActionStatus::open;
    std::optional<UtcTime> snoozed_until;
    std::optional<UtcTime> done_at;
    std::optional<ActionDoneCheck> done_check;
    std::optional<rules::ActionMetric> metric_at_done;
    std::optional<rules::ActionMetric> metric_now;
    bool firing = false;
    UtcTime first_seen;
    UtcTime last_seen;
};

ActionGo action_go_of(const rules::ActionTarget& target);
ActionSnapshot action_snapshot_of(const rules::ActionCandidate& action);

std::string write_action_snapshot(const ActionSnapshot& snapshot);
void write_action_go(std::string& out, const ActionGo& go);
// A JSON string with the standard escapes.
void append_json_text(std::string& out, std::string_view text);

Result<ActionSnapshot, std::string> read_action_snapshot(std::string_view text);
Result<rules::ActionMetric, std::string> read_action_metric(std::string_view text);

// `ActionItem`, 23 keys in declared order; times RFC 3339 UTC with whole seconds and Z.
void write_action_item(FieldSink& sink, const ActionItem& item);

}  // namespace vorlaquin::engine
