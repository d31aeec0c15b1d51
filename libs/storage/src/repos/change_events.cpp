#include "vorlaquin/storage/change_events.hpp"

#include <map>

#include "history_common.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

const std::string read_sql =
    history_common::select_sql(change_event_columns, "FROM change_events WHERE id = ?1");
const std::string list_sql = history_common::select_sql(
    change_event_columns, "FROM change_events WHERE project_id = ?1 ORDER BY day DESC, id DESC");

constexpr std::string_view fields_sql =
    "SELECT f.event_id, f.locale, f.field, f.old_value, f.new_value "
    "FROM change_event_fields f JOIN change_events e ON e.id = f.event_id "
    "WHERE e.project_id = ?1 ORDER BY f.event_id, f.locale, f.field";

constexpr std::string_view insert_event_sql =
    "INSERT INTO change_events (project_id, kind, day, label, note, version, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)";
constexpr std::string_view insert_field_sql =
    "INSERT OR REPLACE INTO change_event_fields (event_id, locale, field, old_value, new_value) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr std::string_view insert_version_sql =
    "INSERT OR IGNORE INTO change_events (project_id, kind, day, version, created_at, updated_at) "
    "VALUES (?1, 'version', ?2, ?3, ?4, ?4)";
constexpr std::string_view live_day_sql =
    "UPDATE change_events SET live_day = ?3 "
    "WHERE project_id = ?1 AND kind = 'publish' AND version = ?2 AND live_day IS NULL AND day <= "
    "?3";
constexpr std::string_view edit_marker_sql =
    "UPDATE change_events SET day = ?2, label = ?3, note = ?4, updated_at = ?5 "
    "WHERE id = ?1 AND kind = 'manual'";
constexpr std::string_view delete_marker_sql =
    "DELETE FROM change_events WHERE id = ?1 AND kind = 'manual'";

constexpr std::string_view marker_entity = "marker";

StorageError marker_needs_label() {
    return StorageError::invalid_input("a marker needs a label");
}

StorageResult<std::optional<std::string>> clean_label(const std::optional<std::string>& label) {
    return clean_optional_text("label", label, change_label_limit);
}
StorageResult<std::optional<std::string>> clean_note(const std::optional<std::string>& note) {
    return clean_optional_text("note", note, change_note_limit);
}

using FieldsByEvent = std::map<std::int64_t, std::vector<ChangeFieldRow>>;

// Every field change of the project in one statement, grouped by event.
StorageResult<FieldsByEvent> list_change_fields(Connection& conn, std::int64_t project_id) {
    auto rows = VQ_TRY(query_list(conn, fields_sql, change_field_from_row, project_id));
    FieldsByEvent out;
    for (auto& [event_id, field] : rows) out[event_id].push_back(std::move(field));
    return out;
}

void attach_fields(ChangeEventRow& event, FieldsByEvent& fields) {
    auto it = fields.find(event.id);
    if (it != fields.end()) event.fields = std::move(it->second);
}

}  // namespace

StorageResult<ChangeEventRow> change_event_from_row(const Row& row, int first) {
    ChangeEventRow e;
    VQ_TRY(row.read(first, e.id, e.project_id, e.kind, e.day, e.label, e.note, e.version,
                    e.created_at, e.updated_at, e.live_day));
    return e;
}

StorageResult<std::pair<std::int64_t, ChangeFieldRow>> change_field_from_row(const Row& row) {
    std::pair<std::int64_t, ChangeFieldRow> out;
    auto& f = out.second;
    VQ_TRY(row.read(0, out.first, f.locale, f.field, f.old_value, f.new_value));
    return out;
}

StorageResult<std::optional<std::string>> clean_optional_text(
    std::string_view field, const std::optional<std::string>& text, std::size_t max_chars) {
    if (!text) return std::optional<std::string>{};
    const auto trimmed = trim_unicode(*text);
    if (trimmed.empty()) return std::optional<std::string>{};
    if (char_count(trimmed) > max_chars) {
        return unexpected(StorageError::invalid_input(fill_message(
            fill_message("{} is longer than {} characters", field), std::to_string(max_chars))));
    }
    return std::optional<std::string>{std::string(trimmed)};
}

std::optional<std::string> clean_version(const std::optional<std::string>& version) {
    if (!version) return std::nullopt;
    const auto trimmed = trim_unicode(*version);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trim_unicode(truncate_chars(trimmed, change_version_limit)));
}

StorageResult<std::int64_t> insert_change_event(Connection& conn, std::int64_t project_id,
                                                const NewChangeEvent& event, UtcTime now) {
    const auto label = VQ_TRY(clean_label(event.label));
    if (event.kind == ChangeKind::manual && !label) return unexpected(marker_needs_label());
    const auto note = VQ_TRY(clean_note(event.note));
    const auto version = clean_version(event.version);
    return run_atomic(conn, [&](Connection& c) -> StorageResult<std::int64_t> {
        VQ_TRY(execute(c, insert_event_sql, project_id, event.kind, event.day, label, note, version,
                       now));
        const auto id = c.last_insert_rowid();
        for (const auto& f : event.fields) {
            VQ_TRY(execute_cached(c, insert_field_sql, id, f.locale, f.field, f.old_value,
                                  f.new_value));
        }
        return id;
    });
}

StorageResult<std::optional<std::int64_t>> insert_version_event(Connection& conn,
                                                                std::int64_t project_id,
                                                                std::string_view version,
                                                                Day release_day, UtcTime now) {
    const auto cleaned = clean_version(std::string(version));
    if (!cleaned) return unexpected(empty_text_error("version"));
    const auto added =
        VQ_TRY(execute(conn, insert_version_sql, project_id, release_day, *cleaned, now));
    if (added == 0) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{conn.last_insert_rowid()};
}

StorageResult<std::int64_t> mark_publishes_live(Connection& conn, std::int64_t project_id,
                                                const std::optional<std::string>& version,
                                                Day release_day) {
    const auto cleaned = clean_version(version);
    if (!cleaned) return std::int64_t{0};
    return execute(conn, live_day_sql, project_id, *cleaned, release_day);
}

StorageResult<ChangeEventRow> update_manual_change_event(Connection& conn, std::int64_t event_id,
                                                         Day day,
                                                         const std::optional<std::string>& label,
                                                         const std::optional<std::string>& note,
                                                         UtcTime now) {
    const auto cleaned_label = VQ_TRY(clean_label(label));
    if (!cleaned_label) return unexpected(marker_needs_label());
    const auto cleaned_note = VQ_TRY(clean_note(note));
    VQ_TRY(history_common::require_changed(
        execute(conn, edit_marker_sql, event_id, day, *cleaned_label, cleaned_note, now),
        marker_entity, event_id));
    auto event = VQ_TRY(read_change_event(conn, event_id));
    if (!event) return unexpected(StorageError::not_found(std::string(marker_entity), event_id));
    return std::move(*event);
}

StorageResult<bool> delete_manual_change_event(Connection& conn, std::int64_t event_id) {
    return VQ_TRY(execute(conn, delete_marker_sql, event_id)) > 0;
}

StorageResult<std::optional<ChangeEventRow>> read_change_event(Connection& conn,
                                                               std::int64_t event_id) {
    auto event = VQ_TRY(query_optional(
        conn, read_sql, [](const Row& r) { return change_event_from_row(r); }, event_id));
    if (!event) return event;
    auto fields = VQ_TRY(list_change_fields(conn, event->project_id));
    attach_fields(*event, fields);
    return event;
}

StorageResult<std::vector<ChangeEventRow>> list_change_events(Connection& conn,
                                                              std::int64_t project_id) {
    auto events = VQ_TRY(query_list(
        conn, list_sql, [](const Row& r) { return change_event_from_row(r); }, project_id));
    auto fields = VQ_TRY(list_change_fields(conn, project_id));
    for (auto& event : events) attach_fields(event, fields);
    return events;
}

}  // namespace vorlaquin::storage
