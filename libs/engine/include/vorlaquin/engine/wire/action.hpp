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
#include <type_traits>
#include <utility>
#include <variant>

#include "vorlaquin/engine/wire/action_kind.hpp"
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

template <class T, class Variant>
inline constexpr bool kIsAlternative = false;
template <class T, class... Alternatives>
inline constexpr bool kIsAlternative<T, std::variant<Alternatives...>> =
    (std::is_same_v<T, Alternatives> || ...);

// One command. Copying, moving, destroying and comparing a 119-way variant generate a lot of code,
// so those members are defined once, in action.cpp, rather than in every unit that passes an
// Action along.
struct Action {
    ActionPayload value;

    Action();
    template <class Payload>
    requires kIsAlternative<Payload, ActionPayload> Action(
        Payload payload)  // NOLINT(google-explicit-constructor): a payload is a command
        : value(std::in_place_type<Payload>, std::move(payload)) {}
    Action(const Action&);
    Action(Action&&) noexcept;
    Action& operator=(const Action&);
    Action& operator=(Action&&) noexcept;
    ~Action();

    ActionKind kind() const { return static_cast<ActionKind>(value.index()); }
    friend bool operator==(const Action&, const Action&);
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
