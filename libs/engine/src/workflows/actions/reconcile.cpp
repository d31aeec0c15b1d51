#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/actions/actions_view.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kReconcileTarget = "engine::workflows::next_actions::reconcile";

using storage::ActionStateRow;

void clear_status_times(ActionStateRow& row) {
    row.snoozed_until.reset();
    row.done_at.reset();
    row.fixed_at.reset();
    row.resolved_at.reset();
}

std::int64_t whole_seconds(UtcTime later, UtcTime earlier) {
    return std::chrono::duration_cast<std::chrono::seconds>(later - earlier).count();
}

struct ReconcileContext {
    const storage::ProjectRow& project;
    const ProjectActions& computed;
    const std::unordered_map<std::string, const rules::ActionCandidate*>& firing;
    const std::unordered_set<std::string>& shown;
    UtcTime now;
};

std::optional<ActionItem> action_item_from_state(const ActionStateRow& row,
                                                 const ReconcileContext& ctx) {
    const auto live = ctx.firing.find(row.fingerprint);
    const bool firing = live != ctx.firing.end();
    switch (row.status) {
        case storage::ActionStatus::open:
            if (!firing || !ctx.shown.contains(row.fingerprint)) return std::nullopt;
            break;
        case storage::ActionStatus::resolved:
            if (!row.resolved_at ||
                ctx.now - *row.resolved_at > std::chrono::seconds(kResolvedVisibleSeconds)) {
                return std::nullopt;
            }
            break;
        default: break;
    }
    ActionItem item;
    if (firing) {
        item.shown = action_snapshot_of(*live->second);
    } else {
        auto stored = read_action_snapshot(row.snapshot);
        if (!stored) {
            log_event(LogLevel::warn, kReconcileTarget, "actions: unreadable display copy",
                      {{"action", row.fingerprint}});
            return std::nullopt;
        }
        item.shown = std::move(*stored);
    }
    if (row.metric_at_done) {
        if (auto metric = read_action_metric(*row.metric_at_done)) item.metric_at_done = *metric;
    }
    item.metric_now = rules::metric_for_rule(row.rule, ctx.computed.inputs,
                                             rules::ActionKey{row.market, row.subject});
    item.id = row.fingerprint;
    item.project_id = std::to_string(ctx.project.id);
    item.app_name = ctx.project.name;
    item.store = ctx.project.store;
    item.rule = row.rule;
    item.status = row.status;
    item.snoozed_until = row.snoozed_until;
    item.done_at = row.done_at;
    if (row.status == storage::ActionStatus::done) {
        item.done_check =
            row.fixed_at ? ActionDoneCheck::confirmed_fixed : ActionDoneCheck::still_firing;
    }
    item.firing = firing;
    item.first_seen = row.first_seen;
    item.last_seen = row.last_seen;
    return item;
}

ActionStateRow new_action_row(const rules::ActionCandidate& action, std::int64_t project_id,
                              UtcTime now) {
    ActionStateRow row;
    row.fingerprint = action.fingerprint;
    row.project_id = project_id;
    row.rule = action.action.rule;
    row.market = action.action.key.market;
    row.subject = action.action.key.subject;
    row.status = storage::ActionStatus::open;
    row.snapshot = write_action_snapshot(action_snapshot_of(action));
    row.first_seen = now;
    row.last_seen = now;
    row.updated_at = now;
    return row;
}

void count_item(ActionCounts& counts, storage::ActionStatus status) {
    switch (status) {
        case storage::ActionStatus::open: ++counts.open; break;
        case storage::ActionStatus::snoozed: ++counts.snoozed; break;
        case storage::ActionStatus::done: ++counts.done; break;
        case storage::ActionStatus::dismissed: ++counts.dismissed; break;
        case storage::ActionStatus::resolved: ++counts.resolved; break;
    }
}

}  // namespace

ActionStateRow reconcile_action_row(const ActionStateRow& stored, bool firing,
                                    const std::optional<std::string>& fresh_snapshot, UtcTime now) {
    ActionStateRow row = stored;
    bool keep_metric = false;
    const auto resolve = [&] {
        clear_status_times(row);
        row.status = storage::ActionStatus::resolved;
        row.resolved_at = now;
    };
    const auto reopen = [&] {
        clear_status_times(row);
        row.status = storage::ActionStatus::open;
    };
    switch (stored.status) {
        case storage::ActionStatus::open:
            if (!firing) resolve();
            break;
        case storage::ActionStatus::snoozed:
            if (!firing) {
                resolve();
            } else if (!stored.snoozed_until || !(now < *stored.snoozed_until)) {
                reopen();
            }
            break;
        case storage::ActionStatus::done:
            if (!firing) {
                if (!row.fixed_at) row.fixed_at = now;
                keep_metric = true;
            } else if (stored.done_at && !stored.fixed_at &&
                       whole_seconds(now, *stored.done_at) < kDoneRecheckSeconds) {
                keep_metric = true;
            } else {
                reopen();
            }
            break;
        case storage::ActionStatus::dismissed: break;
        case storage::ActionStatus::resolved:
            if (firing) reopen();
            break;
    }
    if (!keep_metric) row.metric_at_done.reset();
    if (firing && fresh_snapshot) {
        const bool same_copy = *fresh_snapshot == stored.snapshot;
        row.snapshot = *fresh_snapshot;
        if (!(same_copy && utc_day(stored.last_seen) == utc_day(now))) row.last_seen = now;
    }
    const bool changed = row.status != stored.status ||
                         row.snoozed_until != stored.snoozed_until ||
                         row.done_at != stored.done_at || row.fixed_at != stored.fixed_at ||
                         row.resolved_at != stored.resolved_at || row.snapshot != stored.snapshot ||
                         row.last_seen != stored.last_seen ||
                         row.metric_at_done != stored.metric_at_done;
    if (changed) row.updated_at = now;
    return row;
}

ApiResult<std::vector<ActionItem>> reconcile_project_actions(Engine& engine,
                                                             const storage::ProjectRow& project) {
    const auto computed = VQ_TRY(project_next_actions(engine, project));
    return reconcile_computed_actions(engine, project, *computed);
}

ApiResult<std::vector<ActionItem>> reconcile_computed_actions(Engine& engine,
                                                              const storage::ProjectRow& project,
                                                              const ProjectActions& computed) {
    const UtcTime now = engine.clock().now();
    return with_db_transaction(engine, [&](storage::Connection& conn)
                                           -> storage::StorageResult<std::vector<ActionItem>> {
        const auto stored = VQ_TRY(storage::list_action_states(conn, project.id));
        std::unordered_map<std::string, const rules::ActionCandidate*> firing;
        for (const auto& action : computed.actions) firing[action.fingerprint] = &action;
        std::unordered_set<std::string> stored_fingerprints;
        for (const auto& row : stored) stored_fingerprints.insert(row.fingerprint);
        const auto today_count =
            VQ_TRY(storage::count_actions_since(conn, project.id, day_start(utc_day(now))));
        const auto selection = rules::select_open_actions(
            computed.actions, stored_fingerprints,
            static_cast<std::uint32_t>(std::min<std::uint64_t>(today_count, UINT32_MAX)));
        const std::unordered_set<std::string> shown(selection.kept.begin(), selection.kept.end());

        std::vector<ActionStateRow> rows;
        rows.reserve(stored.size() + selection.added.size());
        for (const auto& row : stored) {
            const auto live = firing.find(row.fingerprint);
            std::optional<std::string> fresh;
            if (live != firing.end()) fresh = write_action_snapshot(action_snapshot_of(*live->second));
            auto next = reconcile_action_row(row, live != firing.end(), fresh, now);
            if (next != row) VQ_TRY(storage::save_action_state(conn, next));
            rows.push_back(std::move(next));
        }
        for (const auto& fingerprint : selection.added) {
            auto row = new_action_row(*firing.at(fingerprint), project.id, now);
            VQ_TRY(storage::save_action_state(conn, row));
            rows.push_back(std::move(row));
        }
        const ReconcileContext ctx{project, computed, firing, shown, now};
        std::vector<ActionItem> items;
        for (const auto& row : rows) {
            if (auto item = action_item_from_state(row, ctx)) items.push_back(std::move(*item));
        }
        return items;
    });
}

void order_action_items(std::vector<ActionItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const ActionItem& a, const ActionItem& b) {
        if (a.status != b.status) return a.status < b.status;
        if (a.shown.impact != b.shown.impact) return a.shown.impact > b.shown.impact;
        if (a.app_name != b.app_name) return a.app_name < b.app_name;
        return a.id < b.id;
    });
}

ApiResult<ActionsView> build_actions_view(Engine& engine,
                                          const std::optional<std::string>& project_id) {
    ActionsView view;
    view.project_id = project_id;
    if (project_id) {
        const auto id = VQ_TRY(parse_id("project", *project_id));
        const auto project = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::read_project(conn, id);
        }));
        if (project.kind == storage::ProjectKind::mine) {
            view.items = VQ_TRY(reconcile_project_actions(engine, project));
        }
    } else {
        const auto projects = VQ_TRY(with_db(
            engine, [](storage::Connection& conn) { return storage::list_projects(conn); }));
        for (const auto& project : projects) {
            if (project.kind != storage::ProjectKind::mine) continue;
            auto items = reconcile_project_actions(engine, project);
            if (!items) {
                log_event(LogLevel::warn, kNextActionsTarget,
                          "actions: could not work out this app's actions",
                          {{"error", items.error().message},
                           {"project", std::to_string(project.id)}});
                continue;
            }
            std::move(items->begin(), items->end(), std::back_inserter(view.items));
        }
    }
    order_action_items(view.items);
    view.today = utc_day(engine.clock().now());
    for (const auto& item : view.items) count_item(view.counts, item.status);
    return view;
}

void write_actions_view(FieldSink& sink, const ActionsView& view) {
    sink.begin_object();
    sink.key("projectId");
    sink.text(view.project_id);
    sink.key("today");
    sink.text(format_day(view.today));
    sink.key("items");
    sink.begin_array();
    for (const auto& item : view.items) write_action_item(sink, item);
    sink.end_array();
    sink.key("counts");
    sink.begin_object();
    for (const auto& [name, count] :
         {std::pair<std::string_view, std::uint32_t>{"open", view.counts.open},
          {"snoozed", view.counts.snoozed},
          {"done", view.counts.done},
          {"dismissed", view.counts.dismissed},
          {"resolved", view.counts.resolved}}) {
        sink.key(name);
        sink.unsigned_integer(std::uint64_t{count});
    }
    sink.end_object();
    sink.end_object();
}

}  // namespace vorlaquin::engine
