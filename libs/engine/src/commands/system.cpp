#include "vorlaquin/engine/commands/system.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/settings/settings_save.hpp"

namespace vorlaquin::engine {

ApiError not_available_yet(ActionKind kind) {
    std::string message(action_wire_name(kind));
    message += " is not available yet";
    return api_error(codes::unsupported, message);
}

HandlerResult run_command(Engine& engine, const JobStop& command) {
    VQ_TRY(cancel_job(engine, command.job_id));
    return changed({});
}

HandlerResult run_command(Engine& engine, const JobResume& command) {
    // A named provider is prepared first: one that cannot run fails the command and the job keeps
    // waiting.
    if (command.provider) VQ_TRY(prepare_ai_task(engine, command.provider));
    VQ_TRY(resume_ai_pause(engine, command.job_id, command.provider));
    return changed({});
}

HandlerResult run_command(Engine& engine, const JobsClear&) {
    VQ_TRY(clear_finished_jobs(engine));  // the count is not reported
    return changed({});
}

HandlerResult run_command(Engine& engine, const SettingsSave& command) {
    const UtcTime now = engine.clock().now();
    const auto patch = nlohmann::json::parse(wire::to_text(command.settings));
    auto saved = [&]() -> ApiResult<Settings> {
        auto guard = engine.db.writer->lock();
        if (!guard) return unexpected(storage_error_to_api(std::move(guard).error()));
        return apply_settings_patch(**guard, patch, now);
    }();  // the lock is released here: applying the settings takes it again
    if (!saved) return unexpected(std::move(saved).error());
    apply_settings(engine, *saved);
    engine.job_wake.notify();
    return changed({});
}

bool is_host_system_command(ActionKind kind) {
    switch (kind) {
        case ActionKind::mcp_http_set:
        case ActionKind::mcp_http_rotate:
        case ActionKind::updates_check:
        case ActionKind::updates_install:
        case ActionKind::feedback_send:
            return true;
        default:
            return false;
    }
}

ApiStatus run_host_command(Engine& engine, const UpdatesCheck&) {
    UpdateStatus status = VQ_TRY(engine.host->check_updates());
    engine.send_event(std::move(status));
    return {};
}

ApiStatus run_host_command(Engine& engine, const UpdatesInstall&) {
    return engine.host->install_update();
}

}  // namespace vorlaquin::engine
