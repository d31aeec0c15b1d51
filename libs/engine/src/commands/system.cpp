#include "vorlaquin/engine/commands/system.hpp"

#include "ai_task.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_control.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

ApiError not_available_yet(const Action& action) {
    std::string message(action_wire_name(action));
    message += " is not available yet";
    return api_error(codes::unsupported, message);
}

HandlerResult dispatch_system_action(Engine& engine, Action action) {
    switch (action.kind()) {
        case ActionKind::job_stop:
            VQ_TRY(cancel_job(engine, std::get<JobStop>(action.value).job_id));
            return changed({});
        case ActionKind::job_resume: {
            // A named provider is prepared first: one that cannot run fails the command and the
            // job keeps waiting.
            const auto& resume = std::get<JobResume>(action.value);
            if (resume.provider) VQ_TRY(prepare_ai_task(engine, resume.provider));
            VQ_TRY(resume_ai_pause(engine, resume.job_id, resume.provider));
            return changed({});
        }
        case ActionKind::jobs_clear:
            VQ_TRY(clear_finished_jobs(engine));  // the count is not reported
            return changed({});
        case ActionKind::settings_save:
        case ActionKind::ai_select:
        case ActionKind::ai_test:
        case ActionKind::ai_key_set:
        case ActionKind::ai_key_clear:
        case ActionKind::ai_calls_clear:
        case ActionKind::alerts_read:
        case ActionKind::listing_changes_read:
        case ActionKind::alerts_clear:
        case ActionKind::alert_channels_save:
        case ActionKind::alert_channels_test:
        case ActionKind::mcp_install:
        case ActionKind::mcp_uninstall:
            return unexpected(not_available_yet(action));
        default:
            return unexpected(wrong_handler_error(action));
    }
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

ApiStatus dispatch_system(Engine& engine, Action action) {
    switch (action.kind()) {
        case ActionKind::updates_check: {
            UpdateStatus status = VQ_TRY(engine.host->check_updates());
            engine.send_event(std::move(status));
            return {};
        }
        case ActionKind::updates_install:
            return engine.host->install_update();
        case ActionKind::mcp_http_set:
        case ActionKind::mcp_http_rotate:
        case ActionKind::feedback_send:
            return unexpected(not_available_yet(action));
        default:
            return unexpected(wrong_handler_error(action));
    }
}

}  // namespace vorlaquin::engine
