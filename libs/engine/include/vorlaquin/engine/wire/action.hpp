// `Action`, the command type of the whole system, and its JSON wire form.
//
// Every state-changing request (from the window, from AI agents over IPC, from start-up code) is
// one Action: one of 119 commands, each a payload record (or nothing, for the seven unit
// commands). On the wire a command is either a tagged object, `{"type": "folder.rename", "id":
// "7", "name": "Games"}`, or a tagged array, `["folder.rename", "7", "Games"]`, whose elements
// after the name fill the payload fields in declaration order.
//
// Reading (`read_action`) checks JSON shape only; what the values mean is for the handlers. A
// failure is one message text, without prefix or position ("missing field `id`", "invalid length
// 1, expected struct variant Action::FolderRename with 2 elements", ...). In the object form a
// repeated member counts once with the value given last, members are examined in ascending byte
// order of their keys, and members that name no field are skipped unread.
//
// Writing (`encode_action`) gives an object with `type` first and every payload field after it,
// an optional field that holds none as null. Secrets (credentials, API keys, the Slack webhook)
// are written as "***": the encoded form is for logs and views, never for handing a secret on.
// The wire name alone comes from `action_wire_name`, a table look-up that never encodes.
//
// All functions are pure and thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "vorlaquin/engine/wire/alert_commands.hpp"
#include "vorlaquin/engine/wire/audit_commands.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/connection_commands.hpp"
#include "vorlaquin/engine/wire/creative_commands.hpp"
#include "vorlaquin/engine/wire/optimizer_commands.hpp"
#include "vorlaquin/engine/wire/project_commands.hpp"
#include "vorlaquin/engine/wire/screenshot_targets.hpp"
#include "vorlaquin/engine/wire/store_commands.hpp"

namespace vorlaquin::engine {

// The commands in declaration order: the order of the payload alternatives below and of the
// names in the unknown-command error.
enum class ActionKind : std::uint8_t {
    project_add,
    project_link,
    project_add_all,
    project_brainstorm,
    project_update,
    project_markets,
    project_move,
    project_remove,
    project_resync,
    project_pair,
    project_unpair,
    project_pair_dismiss,
    folder_create,
    folder_rename,
    folder_remove,
    keyword_add,
    keyword_update,
    keyword_hide,
    keyword_remove,
    keyword_avoid,
    keyword_localize,
    keywords_suggest,
    term_set,
    check_run,
    search_terms_refresh,
    popularity_fetch,
    optimizer_start,
    optimizer_more,
    optimizer_option_add,
    optimizer_option_update,
    optimizer_option_remove,
    optimizer_choose,
    optimizer_localize,
    optimizer_locale_set,
    optimizer_locale_pick,
    optimizer_clear,
    optimizer_review,
    optimizer_review_undo,
    optimizer_undo,
    optimizer_redo,
    optimizer_name_upload,
    optimizer_publish,
    optimizer_copy_set,
    optimizer_links_set,
    optimizer_copy_rewrite,
    optimizer_export,
    audit_run,
    audit_dismiss,
    audit_restore,
    audit_competitor_add,
    audit_competitor_remove,
    assistant_ask,
    assistant_clear,
    assistant_apply,
    assistant_dismiss,
    console_connect,
    console_test,
    console_disconnect,
    console_packages_add,
    popularity_connect,
    popularity_disconnect,
    job_stop,
    job_resume,
    jobs_clear,
    settings_save,
    import_file,
    export_board,
    export_history,
    ai_select,
    ai_test,
    ai_key_set,
    ai_key_clear,
    ai_calls_clear,
    alerts_read,
    listing_changes_read,
    alerts_clear,
    alert_channels_save,
    alert_channels_test,
    analytics_refresh,
    analytics_connect,
    change_add,
    change_update,
    change_remove,
    actions_set_status,
    reviews_sync,
    reviews_draft,
    reviews_draft_save,
    reviews_reply,
    reviews_reply_delete,
    reviews_settings,
    rival_reviews_fetch,
    review_apps_add,
    review_apps_remove,
    review_apps_fetch,
    creative_save,
    screenshots_save,
    screenshots_headings,
    screenshots_translate,
    screenshots_upload,
    screenshots_slide_set,
    screenshots_slides_arrange,
    screenshots_theme_set,
    screenshots_image_import,
    screenshots_render,
    pricing_plan_set,
    pricing_publish,
    ads_account_select,
    ads_campaign_create,
    product_pages_save,
    product_pages_delete,
    product_pages_publish,
    creative_generate,
    mcp_install,
    mcp_uninstall,
    mcp_http_set,
    mcp_http_rotate,
    updates_check,
    updates_install,
    feedback_send,
};

// Wire names (`type`), indexed by ActionKind.
inline constexpr std::string_view kActionNames[] = {
    "project.add",
    "project.link",
    "project.addAll",
    "project.brainstorm",
    "project.update",
    "project.markets",
    "project.move",
    "project.remove",
    "project.resync",
    "project.pair",
    "project.unpair",
    "project.pairDismiss",
    "folder.create",
    "folder.rename",
    "folder.remove",
    "keyword.add",
    "keyword.update",
    "keyword.hide",
    "keyword.remove",
    "keyword.avoid",
    "keyword.localize",
    "keywords.suggest",
    "term.set",
    "check.run",
    "search_terms.refresh",
    "popularity.fetch",
    "optimizer.start",
    "optimizer.more",
    "optimizer.option.add",
    "optimizer.option.update",
    "optimizer.option.remove",
    "optimizer.choose",
    "optimizer.localize",
    "optimizer.locale.set",
    "optimizer.locale.pick",
    "optimizer.clear",
    "optimizer.review",
    "optimizer.review.undo",
    "optimizer.undo",
    "optimizer.redo",
    "optimizer.name.upload",
    "optimizer.publish",
    "optimizer.copy.set",
    "optimizer.links.set",
    "optimizer.copy.rewrite",
    "optimizer.export",
    "audit.run",
    "audit.dismiss",
    "audit.restore",
    "audit.competitorAdd",
    "audit.competitorRemove",
    "assistant.ask",
    "assistant.clear",
    "assistant.apply",
    "assistant.dismiss",
    "console.connect",
    "console.test",
    "console.disconnect",
    "console.packages.add",
    "popularity.connect",
    "popularity.disconnect",
    "job.stop",
    "job.resume",
    "jobs.clear",
    "settings.save",
    "import.file",
    "export.board",
    "export.history",
    "ai.select",
    "ai.test",
    "ai.key.set",
    "ai.key.clear",
    "ai.calls.clear",
    "alerts.read",
    "listing_changes.read",
    "alerts.clear",
    "alerts.channels.save",
    "alerts.channels.test",
    "analytics.refresh",
    "analytics.connect",
    "change.add",
    "change.update",
    "change.remove",
    "actions.setStatus",
    "reviews.sync",
    "reviews.draft",
    "reviews.draft.save",
    "reviews.reply",
    "reviews.reply.delete",
    "reviews.settings",
    "rival_reviews.fetch",
    "review_apps.add",
    "review_apps.remove",
    "review_apps.fetch",
    "creative.save",
    "screenshots.save",
    "screenshots.headings",
    "screenshots.translate",
    "screenshots.upload",
    "screenshots.slide.set",
    "screenshots.slides.arrange",
    "screenshots.theme.set",
    "screenshots.image.import",
    "screenshots.render",
    "pricing.plan",
    "pricing.publish",
    "ads.account.select",
    "ads.campaign.create",
    "productPages.save",
    "productPages.delete",
    "productPages.publish",
    "creative.generate",
    "mcp.install",
    "mcp.uninstall",
    "mcp.http.set",
    "mcp.http.rotate",
    "updates.check",
    "updates.install",
    "feedback.send",
};
constexpr std::span<const std::string_view> wire_names(ActionKind) {
    return kActionNames;
}

// The payload of each command, alternatives in ActionKind order.
using ActionPayload = std::variant<
    ProjectAdd, ProjectLink, ProjectAddAll, ProjectBrainstorm, ProjectUpdate, ProjectMarkets,
    ProjectMove, ProjectRemove, ProjectResync, ProjectPair, ProjectUnpair, ProjectPairDismiss,
    FolderCreate, FolderRename, FolderRemove, KeywordAdd, KeywordUpdate, KeywordHide, KeywordRemove,
    KeywordAvoid, KeywordLocalize, KeywordsSuggest, TermSet, CheckRun, SearchTermsRefresh,
    PopularityFetch, OptimizerStart, OptimizerMore, OptimizerOptionAdd, OptimizerOptionUpdate,
    OptimizerOptionRemove, OptimizerChoose, OptimizerLocalize, OptimizerLocaleSet,
    OptimizerLocalePick, OptimizerClear, OptimizerReview, OptimizerReviewUndo, OptimizerUndo,
    OptimizerRedo, OptimizerNameUpload, OptimizerPublish, OptimizerCopySet, OptimizerLinksSet,
    OptimizerCopyRewrite, OptimizerExport, AuditRun, AuditDismiss, AuditRestore, AuditCompetitorAdd,
    AuditCompetitorRemove, AssistantAsk, AssistantClear, AssistantApply, AssistantDismiss,
    ConsoleConnect, ConsoleTest, ConsoleDisconnect, ConsolePackagesAdd, PopularityConnect,
    PopularityDisconnect, JobStop, JobResume, JobsClear, SettingsSave, ImportFile, ExportBoard,
    ExportHistory, AiSelect, AiTest, AiKeySet, AiKeyClear, AiCallsClear, AlertsRead,
    ListingChangesRead, AlertsClear, AlertChannelsSave, AlertChannelsTest, AnalyticsRefresh,
    AnalyticsConnect, ChangeAdd, ChangeUpdate, ChangeRemove, ActionsSetStatus, ReviewsSync,
    ReviewsDraft, ReviewsDraftSave, ReviewsReply, ReviewsReplyDelete, ReviewsSettings,
    RivalReviewsFetch, ReviewAppsAdd, ReviewAppsRemove, ReviewAppsFetch, CreativeSave,
    ScreenshotsSave, ScreenshotsHeadings, ScreenshotsTranslate, ScreenshotsUpload,
    ScreenshotsSlideSet, ScreenshotsSlidesArrange, ScreenshotsThemeSet, ScreenshotsImageImport,
    ScreenshotsRender, PricingPlanSet, PricingPublish, AdsAccountSelect, AdsCampaignCreate,
    ProductPagesSave, ProductPagesDelete, ProductPagesPublish, CreativeGenerate, McpInstall,
    McpUninstall, McpHttpSet, McpHttpRotate, UpdatesCheck, UpdatesInstall, FeedbackSend>;

static_assert(std::variant_size_v<ActionPayload> == std::size(kActionNames));

struct Action {
    ActionPayload value;

    ActionKind kind() const { return static_cast<ActionKind>(value.index()); }
    friend bool operator==(const Action&, const Action&) = default;
};

// Reads a parsed JSON value (object or array form) into a whole Action, or fails with one text.
wire::Decoded<Action> read_action(const wire::Value& value);

// Reads the value under `type` (or the array form's first element): a JSON string that equals
// one wire name byte for byte.
wire::Decoded<ActionKind> read_action_tag(const wire::Value& tag);

// The JSON object of a command, `type` first; cannot fail. Secrets are masked.
wire::Value encode_action(const Action& action);

// The command's wire name ("keyword.remove"), from the name table.
std::string_view action_wire_name(const Action& action);
constexpr std::string_view action_wire_name(ActionKind kind) {
    return kActionNames[static_cast<std::size_t>(kind)];
}
// The variant name that error texts show ("KeywordRemove", "PricingPlanSet").
std::string_view action_variant_name(ActionKind kind);
// The number of payload fields (0 for a unit command).
std::size_t action_field_count(ActionKind kind);

// Where a command was received; each entry reports a reading failure with its own prefix.
struct ActionEntry {
    enum class Kind : std::uint8_t {
        ui_dispatch,   // the window's UI command `dispatch`, argument `action`
        ipc_dispatch,  // the IPC method `dispatch`, parameter `action`
        ipc_method,    // an IPC method named by a wire name, its params the payload
    };
    Kind kind = Kind::ui_dispatch;
    std::string_view method;  // the method name, for ipc_method; must outlive the entry

    static ActionEntry ui_dispatch() { return {Kind::ui_dispatch, {}}; }
    static ActionEntry ipc_dispatch() { return {Kind::ipc_dispatch, {}}; }
    static ActionEntry ipc_method(std::string_view name) { return {Kind::ipc_method, name}; }
};

// The `invalid_input` message an entry gives for a reading failure: "\"action\": {message}",
// "param \"action\": {message}" or "{method}: {message}".
std::string prefix_action_error(const ActionEntry& entry, std::string_view message);
// The UI command `dispatch` without an `action` argument, or with `action` null.
inline constexpr std::string_view kActionRequiredMessage = "\"action\" is required";
// An IPC method named by a wire name whose params are neither absent, null nor an object.
inline constexpr std::string_view kParamsNotObjectMessage = "params must be an object";

}  // namespace vorlaquin::engine
