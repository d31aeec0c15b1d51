#include "vorlaquin/engine/commands/dispatch.hpp"

#include "vorlaquin/engine/commands/checks.hpp"
#include "vorlaquin/engine/commands/gate.hpp"
#include "vorlaquin/engine/commands/keywords.hpp"
#include "vorlaquin/engine/commands/projects.hpp"
#include "vorlaquin/engine/commands/system.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

namespace {

// Asks the window to render the project's screenshots. The project row is not read: the id of a
// project that no longer exists is accepted.
HandlerResult request_screenshots_render(Engine& engine, const ScreenshotsRender& command) {
    const std::int64_t project_id = VQ_TRY(parse_id("project", command.project_id));
    engine.send_event(ScreenshotsRenderRequest{project_id});
    return changed({project_id});
}

// The routing table: each group of cases is one handler group.
HandlerResult route(Engine& engine, Action action) {
    using enum ActionKind;
    switch (action.kind()) {
        case project_add:
        case project_link:
        case project_add_all:
        case project_brainstorm:
        case project_update:
        case project_markets:
        case project_move:
        case project_remove:
        case project_resync:
        case project_pair:
        case project_unpair:
        case project_pair_dismiss:
        case folder_create:
        case folder_rename:
        case folder_remove:
            return handle_project_command(engine, std::move(action));
        case keyword_add:
        case keyword_update:
        case keyword_hide:
        case keyword_remove:
        case keyword_avoid:
        case keyword_localize:
        case keywords_suggest:
        case term_set:
            return handle_keyword_command(engine, std::move(action));
        case check_run:
        case search_terms_refresh:
        case popularity_fetch:
            return handle_check_command(engine, std::move(action));
        case job_stop:
        case job_resume:
        case jobs_clear:
        case settings_save:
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
            return dispatch_system_action(engine, std::move(action));
        case mcp_http_set:
        case mcp_http_rotate:
        case updates_check:
        case updates_install:
        case feedback_send:
            VQ_TRY(dispatch_system(engine, std::move(action)));
            return unchanged();
        case screenshots_render:
            return request_screenshots_render(engine, std::get<ScreenshotsRender>(action.value));

        // Handler groups still to come.
        // The live-change sequences.
        case optimizer_publish:
        case optimizer_name_upload:
        case optimizer_export:
        case screenshots_upload:
        case pricing_plan_set:
        case pricing_publish:
        case product_pages_save:
        case product_pages_delete:
        case product_pages_publish:
        // The optimizer.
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
        // Console and popularity connections, analytics.
        case console_connect:
        case console_test:
        case console_disconnect:
        case console_packages_add:
        case popularity_connect:
        case popularity_disconnect:
        case analytics_refresh:
        case analytics_connect:
        // Import and export, change events, action states.
        case import_file:
        case export_board:
        case export_history:
        case change_add:
        case change_update:
        case change_remove:
        case actions_set_status:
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
            return unexpected(not_available_yet(action));
    }
    return unexpected(wrong_handler_error(action));
}

}  // namespace

ApiStatus dispatch_action(Engine& engine, Action action, CommandOrigin origin) {
    VQ_TRY(agent_gate(engine, action, origin));
    const ChangedProjects changed_projects = VQ_TRY(route(engine, std::move(action)));
    if (changed_projects) publish_state_changed(engine, *changed_projects);
    return {};
}

}  // namespace vorlaquin::engine
