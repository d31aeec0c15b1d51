#include "vorlaquin/engine/commands/dispatch.hpp"

#include "vorlaquin/engine/commands/action_states.hpp"
#include "vorlaquin/engine/commands/changes.hpp"
#include "vorlaquin/engine/commands/checks.hpp"
#include "vorlaquin/engine/commands/connections.hpp"
#include "vorlaquin/engine/commands/gate.hpp"
#include "vorlaquin/engine/commands/keywords.hpp"
#include "vorlaquin/engine/commands/optimizer.hpp"
#include "vorlaquin/engine/commands/projects.hpp"
#include "vorlaquin/engine/commands/system.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/mcp_http/control.hpp"
#include "vorlaquin/engine/publish/publish_job.hpp"

namespace vorlaquin::engine {

namespace {

// Asks the window to render the project's screenshots. The project row is not read: the id of a
// project that no longer exists is accepted.
HandlerResult run_command(Engine& engine, const ScreenshotsRender& command) {
    const std::int64_t project_id = VQ_TRY(parse_id("project", command.project_id));
    engine.send_event(ScreenshotsRenderRequest{project_id});
    return changed({project_id});
}

// The routing table: every command reaches the `run_command` overload of its own payload type.
HandlerResult route(Engine& engine, const Action& action) {
    const ActionPayload& p = action.value;
    using enum ActionKind;
    switch (action.kind()) {
        case project_add:
            return run_command(engine, std::get<ProjectAdd>(p));
        case project_link:
            return run_command(engine, std::get<ProjectLink>(p));
        case project_add_all:
            return run_command(engine, std::get<ProjectAddAll>(p));
        case project_brainstorm:
            return run_command(engine, std::get<ProjectBrainstorm>(p));
        case project_update:
            return run_command(engine, std::get<ProjectUpdate>(p));
        case project_markets:
            return run_command(engine, std::get<ProjectMarkets>(p));
        case project_move:
            return run_command(engine, std::get<ProjectMove>(p));
        case project_remove:
            return run_command(engine, std::get<ProjectRemove>(p));
        case project_resync:
            return run_command(engine, std::get<ProjectResync>(p));
        case project_pair:
            return run_command(engine, std::get<ProjectPair>(p));
        case project_unpair:
            return run_command(engine, std::get<ProjectUnpair>(p));
        case project_pair_dismiss:
            return run_command(engine, std::get<ProjectPairDismiss>(p));
        case folder_create:
            return run_command(engine, std::get<FolderCreate>(p));
        case folder_rename:
            return run_command(engine, std::get<FolderRename>(p));
        case folder_remove:
            return run_command(engine, std::get<FolderRemove>(p));
        case keyword_add:
            return run_command(engine, std::get<KeywordAdd>(p));
        case keyword_update:
            return run_command(engine, std::get<KeywordUpdate>(p));
        case keyword_hide:
            return run_command(engine, std::get<KeywordHide>(p));
        case keyword_remove:
            return run_command(engine, std::get<KeywordRemove>(p));
        case keyword_avoid:
            return run_command(engine, std::get<KeywordAvoid>(p));
        case keyword_localize:
            return run_command(engine, std::get<KeywordLocalize>(p));
        case keywords_suggest:
            return run_command(engine, std::get<KeywordsSuggest>(p));
        case term_set:
            return run_command(engine, std::get<TermSet>(p));
        case check_run:
            return run_command(engine, std::get<CheckRun>(p));
        case search_terms_refresh:
            return run_command(engine, std::get<SearchTermsRefresh>(p));
        case popularity_fetch:
            return run_command(engine, std::get<PopularityFetch>(p));
        case job_stop:
            return run_command(engine, std::get<JobStop>(p));
        case job_resume:
            return run_command(engine, std::get<JobResume>(p));
        case jobs_clear:
            return run_command(engine, std::get<JobsClear>(p));
        case settings_save:
            return run_command(engine, std::get<SettingsSave>(p));
        case screenshots_render:
            return run_command(engine, std::get<ScreenshotsRender>(p));
        case change_add:
            return run_command(engine, std::get<ChangeAdd>(p));
        case change_update:
            return run_command(engine, std::get<ChangeUpdate>(p));
        case change_remove:
            return run_command(engine, std::get<ChangeRemove>(p));
        case actions_set_status:
            return run_command(engine, std::get<ActionsSetStatus>(p));
        case console_connect:
        case console_test:
        case console_disconnect:
        case console_packages_add:
        case popularity_connect:
        case popularity_disconnect:
        case analytics_refresh:
        case analytics_connect:
            return dispatch_connection_action(engine, action);
        case optimizer_start:
        case optimizer_more:
        case optimizer_option_add:
        case optimizer_option_update:
        case optimizer_option_remove:
        case optimizer_choose:
        case optimizer_localize:
        case optimizer_locale_set:
        case optimizer_locale_pick:
        case optimizer_clear:
        case optimizer_review:
        case optimizer_review_undo:
        case optimizer_undo:
        case optimizer_redo:
        case optimizer_copy_set:
        case optimizer_links_set:
        case optimizer_copy_rewrite:
            return dispatch_optimizer_action(engine, action);
        case mcp_http_set:
        case mcp_http_rotate:
        case updates_check:
        case updates_install:
        case feedback_send:
            VQ_TRY(dispatch_system(engine, action));
            return unchanged();

        // Handler groups still to come.
        // The live-change sequences.
        case optimizer_publish:
            // Needs the command's origin: `dispatch_action` runs it.
            return unexpected(wrong_handler_error(action.kind()));
        case optimizer_name_upload:
        case optimizer_export:
        case screenshots_upload:
        case pricing_plan_set:
        case pricing_publish:
        case product_pages_save:
        case product_pages_delete:
        case product_pages_publish:
        // The audit.
        case audit_run:
        case audit_dismiss:
        case audit_restore:
        case audit_competitor_add:
        case audit_competitor_remove:
        // The assistant.
        case assistant_ask:
        case assistant_clear:
        case assistant_apply:
        case assistant_dismiss:
        // AI, alerts and MCP clients.
        case ai_select:
        case ai_test:
        case ai_key_set:
        case ai_key_clear:
        case ai_calls_clear:
        case alerts_read:
        case listing_changes_read:
        case alerts_clear:
        case alert_channels_save:
        case alert_channels_test:
        case mcp_install:
        case mcp_uninstall:
        // Import and export, action states.
        case import_file:
        case export_board:
        case export_history:
        // Reviews.
        case reviews_sync:
        case reviews_draft:
        case reviews_draft_save:
        case reviews_reply:
        case reviews_reply_delete:
        case reviews_settings:
        case rival_reviews_fetch:
        case review_apps_add:
        case review_apps_remove:
        case review_apps_fetch:
        // Creative drafts and screenshot designs.
        case creative_save:
        case screenshots_save:
        case screenshots_headings:
        case screenshots_translate:
        case creative_generate:
        case screenshots_slide_set:
        case screenshots_slides_arrange:
        case screenshots_theme_set:
        case screenshots_image_import:
        // Apple Ads.
        case ads_account_select:
        case ads_campaign_create:
            return unexpected(not_available_yet(action.kind()));
    }
    return unexpected(wrong_handler_error(action.kind()));
}

}  // namespace

ApiError wrong_handler_error(ActionKind kind) {
    std::string message(action_wire_name(kind));
    message += " reached the wrong dispatch handler";
    return internal_error(std::move(message));
}

ApiStatus dispatch_action(Engine& engine, const Action& action, CommandOrigin origin) {
    VQ_TRY(agent_gate(engine, action, origin));
    const ChangedProjects changed_projects = VQ_TRY(
        action.kind() == ActionKind::optimizer_publish
            ? run_optimizer_publish(engine, std::get<OptimizerPublish>(action.value), origin)
            : route(engine, action));
    if (changed_projects) publish_state_changed(engine, *changed_projects);
    return {};
}

ApiStatus dispatch_system(Engine& engine, const Action& action) {
    switch (action.kind()) {
        case ActionKind::updates_check:
            return run_host_command(engine, std::get<UpdatesCheck>(action.value));
        case ActionKind::updates_install:
            return run_host_command(engine, std::get<UpdatesInstall>(action.value));
        case ActionKind::mcp_http_set:
            return run_mcp_http_set(engine, std::get<McpHttpSet>(action.value));
        case ActionKind::mcp_http_rotate:
            return run_mcp_http_rotate(engine, std::get<McpHttpRotate>(action.value));
        case ActionKind::feedback_send:
            return unexpected(not_available_yet(action.kind()));
        default:
            return unexpected(wrong_handler_error(action.kind()));
    }
}

}  // namespace vorlaquin::engine
