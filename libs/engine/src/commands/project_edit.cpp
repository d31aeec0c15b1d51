#include "project_edit.hpp"

#include <algorithm>
#include <optional>

#include "app_refs.hpp"
#include "project_records.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/storage/folders.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/project_order.hpp"
#include "vorlaquin/storage/project_pairs.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::ProjectKind;
using storage::StorageResult;

constexpr std::string_view kLogTarget = "engine::workflows::projects";

// The per-project setting of the alert delivery that goes with its project.
std::string version_day_key(std::int64_t project_id) {
    return "changes.version_day." + std::to_string(project_id);
}

// The command words and the stored words list the schedules in the same order.
storage::CheckSchedule stored_schedule(CheckSchedule schedule) {
    return static_cast<storage::CheckSchedule>(static_cast<int>(schedule));
}

ApiStatus change_project_kind(Engine& engine, std::int64_t id, AppKind wanted) {
    const auto project = VQ_TRY(load_project(engine, id));
    if (project.kind == ProjectKind::brainstorm) {
        return unexpected(api_error_invalid_input("link this idea to its released app first"));
    }
    const ProjectKind kind = project_kind(wanted);
    if (project.kind == kind) return {};
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db_transaction(engine, [&](Connection& conn) -> storage::Status {
        storage::ProjectPatch patch;
        patch.kind = kind;
        // A rival keeps no developer-console link; an own app keeps whatever link it has.
        if (kind == ProjectKind::competitor) {
            patch.console_account_id = storage::Edit<std::int64_t>::clear();
        }
        VQ_TRY(storage::update_project_row(conn, id, patch, now));
        VQ_TRY(storage::unlink_project(conn, id));
        return {};
    }));
    if (kind == ProjectKind::mine) VQ_TRY(queue_project_resync(engine, std::to_string(id)));
    publish_state_changed(engine, {});
    return {};
}

}  // namespace

HandlerResult run_command(Engine& engine, const ProjectUpdate& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.id));
    storage::ProjectPatch patch;
    if (command.name) patch.name = std::string(trim_unicode(*command.name));
    if (command.brief) {
        const std::string_view brief = trim_unicode(*command.brief);
        patch.brief = brief.empty() ? storage::Edit<std::string>::clear()
                                    : storage::Edit<std::string>::set(std::string(brief));
    }
    if (command.auto_check) patch.auto_check = stored_schedule(*command.auto_check);
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::update_project_row(conn, id, patch, now);
    }));
    if (command.kind) VQ_TRY(change_project_kind(engine, id, *command.kind));
    return changed({id});
}

HandlerResult run_command(Engine& engine, const ProjectMarkets& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.id));
    const auto project = VQ_TRY(load_project(engine, id));
    const auto next = VQ_TRY(normalize_market_codes(project.store, command.markets));
    if (next.empty()) return unexpected(api_error_invalid_input("keep at least one market"));
    const auto current = VQ_TRY(
        with_db(engine, [&](Connection& conn) { return storage::list_project_markets(conn, id); }));
    const auto added = markets_added(next, current);
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::replace_project_markets(conn, id, next);
    }));
    if (!added.empty()) {
        VQ_TRY(enqueue_job(engine, JobTask{tasks::Localize{id, std::nullopt, added, true}}));
    }
    return changed({id});
}

HandlerResult run_command(Engine& engine, const ProjectMove& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.id));
    const auto folder = VQ_TRY(parse_optional_id("folder", command.folder_id));
    const auto before = VQ_TRY(parse_optional_id("project", command.before_id));
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::move_project_row(conn, id, folder, before, now);
    }));
    return changed({id});
}

HandlerResult run_command(Engine& engine, const ProjectRemove& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.id));
    // Only a project that is there is worth a line in the log; a failed read does not stop the
    // removal, whose delete reports a missing project itself.
    if (auto project = load_project(engine, id)) {
        log_event(LogLevel::warn, kLogTarget, "project removed",
                  {{"project", std::to_string(id)},
                   {"name", project->name},
                   {"app", project->store_app_id.value_or("")}});
    }
    const auto active =
        VQ_TRY(with_db(engine, [](Connection& conn) { return storage::list_active_jobs(conn); }));
    for (const auto& job : active) {
        if (job.project_id == id) VQ_TRY(cancel_job(engine, std::to_string(job.id)));
    }
    VQ_TRY(with_db_transaction(engine, [&](Connection& conn) -> storage::Status {
        VQ_TRY(storage::delete_setting(conn, version_day_key(id)));
        VQ_TRY(storage::delete_project(conn, id));
        return {};
    }));
    return changed({id});
}

namespace {

// The two projects of a pairing command, parsed in command order.
ApiResult<std::vector<std::int64_t>> pair_ids(const std::string& id, const std::string& other) {
    return std::vector<std::int64_t>{VQ_TRY(parse_id("project", id)),
                                     VQ_TRY(parse_id("project", other))};
}

}  // namespace

HandlerResult run_command(Engine& engine, const ProjectPair& command) {
    auto ids = VQ_TRY(pair_ids(command.id, command.other_id));
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db_transaction(engine, [&](Connection& conn) {
        return storage::link_projects(conn, ids[0], ids[1], now);
    }));
    return changed(std::move(ids));
}

HandlerResult run_command(Engine& engine, const ProjectUnpair& command) {
    const std::int64_t id = VQ_TRY(parse_id("project", command.id));
    const auto partner = VQ_TRY(with_db_transaction(
        engine, [&](Connection& conn) -> StorageResult<std::optional<std::int64_t>> {
            auto other = VQ_TRY(storage::paired_project(conn, id));
            VQ_TRY(storage::unlink_project(conn, id));
            return other;
        }));
    std::vector<std::int64_t> ids{id};
    if (partner) ids.push_back(*partner);
    return changed(std::move(ids));
}

HandlerResult run_command(Engine& engine, const ProjectPairDismiss& command) {
    auto ids = VQ_TRY(pair_ids(command.id, command.other_id));
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::dismiss_project_pair(conn, ids[0], ids[1], engine.clock().now());
    }));
    return changed(std::move(ids));
}

HandlerResult run_command(Engine& engine, const FolderCreate& command) {
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(
        engine, [&](Connection& conn) { return storage::insert_folder(conn, command.name, now); }));
    return changed({});
}

HandlerResult run_command(Engine& engine, const FolderRename& command) {
    const std::int64_t id = VQ_TRY(parse_id("folder", command.id));
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::rename_folder(conn, id, command.name, now);
    }));
    return changed({});
}

HandlerResult run_command(Engine& engine, const FolderRemove& command) {
    const std::int64_t id = VQ_TRY(parse_id("folder", command.id));
    VQ_TRY(with_db(engine, [&](Connection& conn) { return storage::delete_folder(conn, id); }));
    return changed({});
}

std::vector<std::string> markets_added(const std::vector<std::string>& next,
                                       const std::vector<std::string>& current) {
    std::vector<std::string> out;
    for (const auto& code : next) {
        if (std::find(current.begin(), current.end(), code) == current.end()) out.push_back(code);
    }
    return out;
}

ApiResult<std::int64_t> queue_project_resync(Engine& engine, std::string_view project_id) {
    const auto project = VQ_TRY(resolve_project(engine, project_id));
    const auto keywords = VQ_TRY(load_project_keywords(engine, project.id));
    if (keywords.empty()) {
        VQ_TRY(enqueue_job(engine, JobTask{tasks::SetupProject{project.id, false, std::nullopt}}));
    } else {
        VQ_TRY(enqueue_job(engine, JobTask{tasks::RefreshListing{project.id}}));
    }
    return project.id;
}

HandlerResult run_command(Engine& engine, const ProjectResync& command) {
    return changed({VQ_TRY(queue_project_resync(engine, command.id))});
}

}  // namespace vorlaquin::engine
