#include "vorlaquin/engine/commands/changes.hpp"

#include <chrono>
#include <string>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

using storage::ChangeKind;
using storage::Connection;
using storage::StorageError;
using storage::StorageResult;

// The earliest marker day for `today`: the same day of the month `kMarkerYearsBack` years earlier,
// or the last day of that month when it is shorter (29 February gives 28 February).
Day earliest_marker_day(Day today) {
    const std::chrono::year_month_day ymd{today};
    const std::chrono::year back = ymd.year() - std::chrono::years{kMarkerYearsBack};
    const std::chrono::year_month_day same{back, ymd.month(), ymd.day()};
    if (same.ok()) return Day{same};
    return Day{std::chrono::year_month_day_last{back, std::chrono::month_day_last{ymd.month()}}};
}

StorageError marker_not_found(std::int64_t marker_id) {
    return StorageError::not_found("marker", marker_id);
}

}  // namespace

ApiResult<Day> parse_marker_day(const Engine& engine, std::string_view text) {
    const auto day = parse_day(trim_unicode(text));
    if (!day) {
        return unexpected(
            api_error_invalid_input("'" + std::string(text) + "' is not a date (use YYYY-MM-DD)"));
    }
    const Day today = local_today(engine);
    if (*day > today) return unexpected(api_error_invalid_input("a marker can't be in the future"));
    if (*day < earliest_marker_day(today)) {
        return unexpected(api_error_invalid_input("a marker can go back at most " +
                                                  std::to_string(kMarkerYearsBack) + " years"));
    }
    return *day;
}

ApiResult<std::int64_t> load_manual_marker(Engine& engine, std::int64_t marker_id) {
    return with_db(engine, [&](Connection& conn) -> StorageResult<std::int64_t> {
        const auto event = VQ_TRY(storage::read_change_event(conn, marker_id));
        if (!event || event->kind != ChangeKind::manual) {
            return unexpected(marker_not_found(marker_id));
        }
        return event->project_id;
    });
}

HandlerResult run_command(Engine& engine, const ChangeAdd& command) {
    const std::int64_t project_id = VQ_TRY(parse_id("project", command.project_id));
    const Day day = VQ_TRY(parse_marker_day(engine, command.day));
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db_transaction(engine, [&](Connection& conn) -> storage::Status {
        VQ_TRY(storage::read_project(conn, project_id));
        storage::NewChangeEvent marker;
        marker.kind = ChangeKind::manual;
        marker.day = day;
        marker.label = command.label;
        marker.note = command.note;
        VQ_TRY(storage::insert_change_event(conn, project_id, marker, now));
        return {};
    }));
    return changed({project_id});
}

HandlerResult run_command(Engine& engine, const ChangeUpdate& command) {
    const std::int64_t marker_id = VQ_TRY(parse_id("marker", command.id));
    const std::int64_t project_id = VQ_TRY(load_manual_marker(engine, marker_id));
    const Day day = VQ_TRY(parse_marker_day(engine, command.day));
    const UtcTime now = engine.clock().now();
    // The write names the kind again, so an event that changed since the look-up stays untouched
    // ("marker {id} not found").
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::update_manual_change_event(conn, marker_id, day, command.label,
                                                   command.note, now);
    }));
    return changed({project_id});
}

HandlerResult run_command(Engine& engine, const ChangeRemove& command) {
    const std::int64_t marker_id = VQ_TRY(parse_id("marker", command.id));
    const std::int64_t project_id = VQ_TRY(load_manual_marker(engine, marker_id));
    // A marker deleted since the look-up is no error.
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::delete_manual_change_event(conn, marker_id);
    }));
    return changed({project_id});
}

}  // namespace vorlaquin::engine
