#include "vorlaquin/engine/commands/action_states.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/actions/next_actions.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/action_state.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

HandlerResult run_command(Engine& engine, const ActionsSetStatus& command) {
    const std::string id(trim_unicode(command.id));
    auto row = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_action_state(conn, id);
    }));
    if (!row) return unexpected(api_error(codes::not_found, "action " + id + " not found"));
    if (command.status == ActionStatus::resolved) {
        return unexpected(
            api_error_invalid_input("resolved is set by the app when the problem goes away"));
    }
    const UtcTime now = engine.clock().now();
    switch (command.status) {
        case ActionStatus::snoozed: {
            const std::uint32_t days = command.snooze_days.value_or(kDefaultSnoozeDays);
            if (days < 1 || days > kMaxSnoozeDays) {
                return unexpected(api_error_invalid_input("snooze for 1 to 365 days"));
            }
            row->snoozed_until = now + std::chrono::seconds(std::int64_t{86'400} * days);
            row->done_at.reset();
            row->fixed_at.reset();
            row->resolved_at.reset();
            row->metric_at_done.reset();
            break;
        }
        case ActionStatus::done: {
            const auto project = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
                return storage::read_project(conn, row->project_id);
            }));
            const auto computed = VQ_TRY(project_next_actions(engine, project));
            row->done_at = now;
            row->snoozed_until.reset();
            row->fixed_at.reset();
            row->resolved_at.reset();
            row->metric_at_done =
                action_metric_json(computed->inputs, row->rule, row->market, row->subject);
            break;
        }
        default:
            row->snoozed_until.reset();
            row->done_at.reset();
            row->fixed_at.reset();
            row->resolved_at.reset();
            row->metric_at_done.reset();
            break;
    }
    row->status = static_cast<storage::ActionStatus>(command.status);
    row->updated_at = now;
    VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::save_action_state(conn, *row);
    }));
    return changed({row->project_id});
}

}  // namespace vorlaquin::engine
