// The change log behind the "Did it work?" report: dated events of one app (a publish of listing
// text, a listing found changed, a new version, or a marker the owner added) with, for publishes
// and listing changes, the old and new text of each changed field per locale. Kept for good; only
// manual markers are edited or deleted.
//
// Operations run on the connection the caller holds (under the engine's lock). Failures:
// InvalidInput for a label or note over its limit ("{} is longer than {} characters"), a marker
// without a label ("a marker needs a label") or a blank version ("version must not be empty"),
// checked before any statement runs; NotFound "marker {id} not found" when an edit finds no manual
// marker; `Database` for statement failures and stored kind, field or day texts that cannot be
// read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

enum class ChangeKind { publish, listing, version, manual };

template <>
struct EnumText<ChangeKind> {
    static constexpr std::array<std::string_view, 4> words{"publish", "listing", "version",
                                                           "manual"};
    static constexpr std::string_view unknown = "unknown ChangeKind value '{}'";
};

using rules::ListingField;

template <>
struct EnumText<ListingField> {
    static constexpr std::array<std::string_view, 6> words{
        "title", "subtitle", "keywords", "short_description", "description", "promotional_text"};
    static constexpr std::string_view unknown = "unknown listing field '{}'";
};

inline constexpr std::size_t change_label_limit = 120;
inline constexpr std::size_t change_note_limit = 1000;
inline constexpr std::size_t change_version_limit = 64;

struct ChangeFieldRow {
    std::string locale;  // as the writer gave it
    ListingField field = ListingField::title;
    std::optional<std::string> old_value;
    std::optional<std::string> new_value;

    bool operator==(const ChangeFieldRow&) const = default;
};

struct NewChangeEvent {
    ChangeKind kind = ChangeKind::manual;
    Day day;
    std::optional<std::string> label;
    std::optional<std::string> note;
    std::optional<std::string> version;
    // A later entry with the same locale and field replaces an earlier one.
    std::vector<ChangeFieldRow> fields;
};

struct ChangeEventRow {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    ChangeKind kind = ChangeKind::manual;
    Day day;
    std::optional<std::string> label;
    std::optional<std::string> note;
    std::optional<std::string> version;
    std::optional<Day> live_day;  // a publish: the release day of the version that carried it
    UtcTime created_at;
    UtcTime updated_at;
    // Ordered by locale, then by the field's stored name (byte order).
    std::vector<ChangeFieldRow> fields;

    bool operator==(const ChangeEventRow&) const = default;
};

inline constexpr std::string_view change_event_columns =
    "id, project_id, kind, day, label, note, version, created_at, updated_at, live_day";

// The event without its fields.
StorageResult<ChangeEventRow> change_event_from_row(const Row& row, int first = 0);
// One row of the field statement: the event id and its change.
StorageResult<std::pair<std::int64_t, ChangeFieldRow>> change_field_from_row(const Row& row);

// Absent stays absent; trimmed of Unicode white space; empty counts as absent; over `max_chars`
// characters is InvalidInput "{field} is longer than {max} characters".
StorageResult<std::optional<std::string>> clean_optional_text(
    std::string_view field, const std::optional<std::string>& text, std::size_t max_chars);
// Trimmed, empty as absent, cut to 64 characters and trimmed again at the cut; never refused.
std::optional<std::string> clean_version(const std::optional<std::string>& version);

// Inserts the event and its fields all or nothing (its own savepoint); gives the new id.
StorageResult<std::int64_t> insert_change_event(Connection& conn, std::int64_t project_id,
                                                const NewChangeEvent& event, UtcTime now);
// Records a version once per project: none when the project already has an event for it.
StorageResult<std::optional<std::int64_t>> insert_version_event(Connection& conn,
                                                                std::int64_t project_id,
                                                                std::string_view version,
                                                                Day release_day, UtcTime now);
// Sets the live day of the version's publishes dated on or before the release day that have none;
// gives the number changed (0 without touching the database for a blank version).
StorageResult<std::int64_t> mark_publishes_live(Connection& conn, std::int64_t project_id,
                                                const std::optional<std::string>& version,
                                                Day release_day);
StorageResult<ChangeEventRow> update_manual_change_event(Connection& conn, std::int64_t event_id,
                                                         Day day,
                                                         const std::optional<std::string>& label,
                                                         const std::optional<std::string>& note,
                                                         UtcTime now);
// True when a manual marker was deleted; an unknown id or another kind gives false.
StorageResult<bool> delete_manual_change_event(Connection& conn, std::int64_t event_id);
StorageResult<std::optional<ChangeEventRow>> read_change_event(Connection& conn,
                                                               std::int64_t event_id);
// Newest day first, then highest id first.
StorageResult<std::vector<ChangeEventRow>> list_change_events(Connection& conn,
                                                              std::int64_t project_id);

}  // namespace vorlaquin::storage
