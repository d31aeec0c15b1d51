// How `read_action` and `encode_action` find each command's payload table: every command family
// lists one PayloadCodec per struct variant, and action.cpp indexes them by ActionKind.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine::detail {

// "Action::" and the variant name, indexed by ActionKind, as the length and type errors show it.
inline constexpr std::string_view kActionVariantNames[] = {
    "Action::ProjectAdd",
    "Action::ProjectLink",
    "Action::ProjectAddAll",
    "Action::ProjectBrainstorm",
    "Action::ProjectUpdate",
    "Action::ProjectMarkets",
    "Action::ProjectMove",
    "Action::ProjectRemove",
    "Action::ProjectResync",
    "Action::ProjectPair",
    "Action::ProjectUnpair",
    "Action::ProjectPairDismiss",
    "Action::FolderCreate",
    "Action::FolderRename",
    "Action::FolderRemove",
    "Action::KeywordAdd",
    "Action::KeywordUpdate",
    "Action::KeywordHide",
    "Action::KeywordRemove",
    "Action::KeywordAvoid",
    "Action::KeywordLocalize",
    "Action::KeywordsSuggest",
    "Action::TermSet",
    "Action::CheckRun",
    "Action::SearchTermsRefresh",
    "Action::PopularityFetch",
    "Action::OptimizerStart",
    "Action::OptimizerMore",
    "Action::OptimizerOptionAdd",
    "Action::OptimizerOptionUpdate",
    "Action::OptimizerOptionRemove",
    "Action::OptimizerChoose",
    "Action::OptimizerLocalize",
    "Action::OptimizerLocaleSet",
    "Action::OptimizerLocalePick",
    "Action::OptimizerClear",
    "Action::OptimizerReview",
    "Action::OptimizerReviewUndo",
    "Action::OptimizerUndo",
    "Action::OptimizerRedo",
    "Action::OptimizerNameUpload",
    "Action::OptimizerPublish",
    "Action::OptimizerCopySet",
    "Action::OptimizerLinksSet",
    "Action::OptimizerCopyRewrite",
    "Action::OptimizerExport",
    "Action::AuditRun",
    "Action::AuditDismiss",
    "Action::AuditRestore",
    "Action::AuditCompetitorAdd",
    "Action::AuditCompetitorRemove",
    "Action::AssistantAsk",
    "Action::AssistantClear",
    "Action::AssistantApply",
    "Action::AssistantDismiss",
    "Action::ConsoleConnect",
    "Action::ConsoleTest",
    "Action::ConsoleDisconnect",
    "Action::ConsolePackagesAdd",
    "Action::PopularityConnect",
    "Action::PopularityDisconnect",
    "Action::JobStop",
    "Action::JobResume",
    "Action::JobsClear",
    "Action::SettingsSave",
    "Action::ImportFile",
    "Action::ExportBoard",
    "Action::ExportHistory",
    "Action::AiSelect",
    "Action::AiTest",
    "Action::AiKeySet",
    "Action::AiKeyClear",
    "Action::AiCallsClear",
    "Action::AlertsRead",
    "Action::ListingChangesRead",
    "Action::AlertsClear",
    "Action::AlertChannelsSave",
    "Action::AlertChannelsTest",
    "Action::AnalyticsRefresh",
    "Action::AnalyticsConnect",
    "Action::ChangeAdd",
    "Action::ChangeUpdate",
    "Action::ChangeRemove",
    "Action::ActionsSetStatus",
    "Action::ReviewsSync",
    "Action::ReviewsDraft",
    "Action::ReviewsDraftSave",
    "Action::ReviewsReply",
    "Action::ReviewsReplyDelete",
    "Action::ReviewsSettings",
    "Action::RivalReviewsFetch",
    "Action::ReviewAppsAdd",
    "Action::ReviewAppsRemove",
    "Action::ReviewAppsFetch",
    "Action::CreativeSave",
    "Action::ScreenshotsSave",
    "Action::ScreenshotsHeadings",
    "Action::ScreenshotsTranslate",
    "Action::ScreenshotsUpload",
    "Action::ScreenshotsSlideSet",
    "Action::ScreenshotsSlidesArrange",
    "Action::ScreenshotsThemeSet",
    "Action::ScreenshotsImageImport",
    "Action::ScreenshotsRender",
    "Action::PricingPlanSet",
    "Action::PricingPublish",
    "Action::AdsAccountSelect",
    "Action::AdsCampaignCreate",
    "Action::ProductPagesSave",
    "Action::ProductPagesDelete",
    "Action::ProductPagesPublish",
    "Action::CreativeGenerate",
    "Action::McpInstall",
    "Action::McpUninstall",
    "Action::McpHttpSet",
    "Action::McpHttpRotate",
    "Action::UpdatesCheck",
    "Action::UpdatesInstall",
    "Action::FeedbackSend",
};
static_assert(std::size(kActionVariantNames) == std::size(kActionNames));
inline constexpr std::size_t kVariantPrefix = std::string_view("Action::").size();

struct PayloadCodec {
    std::size_t index;  // the alternative of ActionPayload
    const wire::RecordSpec* spec;
    // Reads the payload into a fresh alternative and stores it in `out` only when whole.
    wire::Status (*read)(const wire::Reader& r, const wire::TaggedPayload& payload,
                         const wire::RecordSpec& spec, Action& out);
};

template <class T, std::size_t... I>
constexpr std::size_t payload_index(std::index_sequence<I...>) {
    std::size_t found = std::variant_size_v<ActionPayload>;
    ((std::is_same_v<T, std::variant_alternative_t<I, ActionPayload>> ? (found = I, 0) : 0), ...);
    return found;
}

template <class T>
constexpr std::size_t payload_index() {
    constexpr std::size_t index =
        payload_index<T>(std::make_index_sequence<std::variant_size_v<ActionPayload>>{});
    static_assert(index < std::variant_size_v<ActionPayload>, "not an Action payload");
    return index;
}

template <class T>
wire::Status read_payload(const wire::Reader& r, const wire::TaggedPayload& payload,
                          const wire::RecordSpec& spec, Action& out) {
    T value{};
    wire::Status st = wire::read_variant(r, payload, spec, &value);
    if (!st) return st;
    out.value.template emplace<T>(std::move(value));
    return {};
}

// The payload table of variant T. Command payloads are read last-wins, as a parsed JSON object
// presents them.
template <class T>
constexpr wire::RecordSpec variant_spec(std::span<const wire::FieldSpec> fields) {
    return wire::RecordSpec{kActionVariantNames[payload_index<T>()], fields,
                            wire::MemberRule::last_wins, true};
}

template <class T, const auto& Fields>
inline constexpr wire::RecordSpec kVariantSpec = variant_spec<T>(Fields);

// The codec of variant T whose fields are the table `Fields`.
template <class T, const auto& Fields>
constexpr PayloadCodec codec() {
    return PayloadCodec{payload_index<T>(), &kVariantSpec<T, Fields>, &read_payload<T>};
}
// The codec of variant T whose payload table is defined with its type.
template <class T>
constexpr PayloadCodec codec(const wire::RecordSpec& spec) {
    return PayloadCodec{payload_index<T>(), &spec, &read_payload<T>};
}

// The payload table the reader uses for `kind`; null for a command without fields.
const wire::RecordSpec* action_payload_spec(ActionKind kind);

std::span<const PayloadCodec> project_codecs();
std::span<const PayloadCodec> optimizer_codecs();
std::span<const PayloadCodec> audit_codecs();
std::span<const PayloadCodec> connection_codecs();
std::span<const PayloadCodec> alert_codecs();
std::span<const PayloadCodec> creative_codecs();
std::span<const PayloadCodec> store_codecs();

}  // namespace vorlaquin::engine::detail
