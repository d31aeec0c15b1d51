// The `Action` union: one variant per command in command order, tagged "type" with the command's
// wire name, each followed by the command's payload fields under their JSON names, in the order the
// payload declares them. Optional marks follow the command reader: a field it fills with a default
// when absent prints "?" (so does the go-ahead `approval`, which command dispatch checks), and
// `folderId` of `project.move`, none when absent or null, prints "string | null".
#include <array>

#include "api/tables.hpp"
#include "vorlaquin/engine/wire/action_kind.hpp"

namespace vorlaquin::engine::api {
namespace {

// Projects and folders.
constexpr Field kProjectAddFields[] = {
    {"store", plain("Store")},
    {"appIdOrUrl", plain("string")},
    {"kind", plain("AddKind")},
    optional_field("folderId", plain("string")),
    optional_field("markets", list("string")),
    optional_field("brief", plain("string")),
    optional_field("mainLocale", plain("string")),
    optional_field("ai", plain("AiProviderId")),
};
constexpr Field kProjectLinkFields[] = {
    {"id", plain("string")},
    {"appIdOrUrl", plain("string")},
    {"kind", plain("AddKind")},
};
constexpr Field kProjectAddAllFields[] = {
    {"store", plain("Store")},
};
constexpr Field kProjectBrainstormFields[] = {
    {"store", plain("Store")},
    {"brief", plain("string")},
    optional_field("markets", list("string")),
};
constexpr Field kProjectUpdateFields[] = {
    {"id", plain("string")},
    optional_field("name", plain("string")),
    optional_field("brief", plain("string")),
    optional_field("autoCheck", plain("Schedule")),
    optional_field("kind", plain("AddKind"), "Mine ↔ competitor, keeping keywords and history."),
};
constexpr Field kProjectMarketsFields[] = {
    {"id", plain("string")},
    {"markets", list("string")},
};
constexpr Field kProjectMoveFields[] = {
    {"id", plain("string")},
    {"folderId", nullable("string")},
    optional_field("beforeId", plain("string")),
};
constexpr Field kProjectRemoveFields[] = {
    {"id", plain("string")},
};
constexpr Field kProjectResyncFields[] = {
    {"id", plain("string")},
};
constexpr Field kProjectPairFields[] = {
    {"id", plain("string")},
    {"otherId", plain("string")},
};
constexpr Field kProjectUnpairFields[] = {
    {"id", plain("string")},
};
constexpr Field kProjectPairDismissFields[] = {
    {"id", plain("string")},
    {"otherId", plain("string")},
};
constexpr Field kFolderCreateFields[] = {
    {"name", plain("string")},
};
constexpr Field kFolderRenameFields[] = {
    {"id", plain("string")},
    {"name", plain("string")},
};
constexpr Field kFolderRemoveFields[] = {
    {"id", plain("string")},
};

// Keywords, checks, search terms and popularity readings.
constexpr Field kKeywordAddFields[] = {
    {"projectId", plain("string")},
    {"label", plain("string")},
    {"localize", plain("boolean")},
    {"section", plain("KeywordSection")},
    optional_field("market", plain("string"),
                   "Extension: also track the label as-is in this market (a manual\nphrase there), "
                   "e.g. a search term from Apple Ads. When the keyword\nalready exists, only that "
                   "market's phrase is added."),
};
constexpr Field kKeywordUpdateFields[] = {
    {"id", plain("string")},
    {"label", plain("string")},
};
constexpr Field kKeywordHideFields[] = {
    {"id", plain("string")},
    {"hidden", plain("boolean")},
};
constexpr Field kKeywordRemoveFields[] = {
    {"id", plain("string")},
};
constexpr Field kKeywordAvoidFields[] = {
    {"projectId", plain("string")},
    {"phrase", plain("string")},
    optional_field("note", plain("string")),
    optional_field("remove", plain("boolean")),
};
constexpr Field kKeywordLocalizeFields[] = {
    {"id", plain("string")},
    optional_field("markets", list("string")),
};
constexpr Field kKeywordsSuggestFields[] = {
    {"projectId", plain("string")},
    optional_field("count", plain("number")),
    optional_field("hint", plain("string")),
};
constexpr Field kTermSetFields[] = {
    {"keywordId", plain("string")},
    {"market", plain("string")},
    {"phrase", plain("string")},
};
constexpr Field kCheckRunFields[] = {
    {"projectId", plain("string")},
    optional_field("markets", list("string")),
    optional_field("force", plain("boolean")),
};
constexpr Field kSearchTermsRefreshFields[] = {
    {"projectId", plain("string")},
    optional_field("days", plain("number")),
};
constexpr Field kPopularityFetchFields[] = {
    {"projectId", plain("string")},
    optional_field("markets", list("string")),
};

// Listing optimizer.
constexpr Field kOptimizerStartFields[] = {
    {"projectId", plain("string")},
    {"locale", plain("string")},
    optional_field("directions", plain("string")),
    optional_field("ai", plain("AiProviderId")),
};
constexpr Field kOptimizerMoreFields[] = {
    {"projectId", plain("string")},
    {"count", plain("number")},
    optional_field("directions", plain("string")),
};
constexpr Field kOptimizerOptionAddFields[] = {
    {"projectId", plain("string")},
    {"listing", plain("Listing")},
    optional_field("label", plain("string")),
};
constexpr Field kOptimizerOptionUpdateFields[] = {
    {"projectId", plain("string")},
    {"optionId", plain("string")},
    {"listing", plain("Listing")},
};
constexpr Field kOptimizerOptionRemoveFields[] = {
    {"projectId", plain("string")},
    {"optionId", plain("string")},
};
constexpr Field kOptimizerChooseFields[] = {
    {"projectId", plain("string")},
    {"optionId", plain("string")},
    {"corePhrases", list("string")},
};
constexpr Field kOptimizerLocalizeFields[] = {
    {"projectId", plain("string")},
    optional_field("locales", list("string")),
    optional_field("directions", plain("string")),
    optional_field("remaining", plain("boolean")),
    optional_field("scope", plain("LocalizeScope")),
    optional_field("redoEdited", plain("boolean")),
};
constexpr Field kOptimizerLocaleSetFields[] = {
    {"projectId", plain("string")},
    {"locale", plain("string")},
    {"fields", plain("ListingPatch")},
};
constexpr Field kOptimizerLocalePickFields[] = {
    {"projectId", plain("string")},
    {"locale", plain("string")},
    {"keyword", plain("string")},
    {"phrase", plain("string")},
};
constexpr Field kOptimizerClearFields[] = {
    {"projectId", plain("string")},
};
constexpr Field kOptimizerReviewFields[] = {
    {"projectId", plain("string")},
    optional_field("parts", list("ReviewPart")),
};
constexpr Field kOptimizerReviewUndoFields[] = {
    {"projectId", plain("string")},
    {"changeId", plain("string")},
};
constexpr Field kOptimizerUndoFields[] = {
    {"projectId", plain("string")},
};
constexpr Field kOptimizerRedoFields[] = {
    {"projectId", plain("string")},
};
constexpr Field kOptimizerNameUploadFields[] = {
    {"projectId", plain("string")},
    {"locale", plain("string")},
    {"name", plain("string")},
};
constexpr Field kOptimizerPublishFields[] = {
    {"projectId", plain("string")},
    optional_field("versionString", plain("string")),
    optional_field("locales", list("string"), "Only these languages (omitted: every language)."),
    optional_field("fields", list("string"),
                   "Only these fields (omitted: every field): `title`, `subtitle`,\n`keywords`, "
                   "`short_description`, `description`, `promotional_text`,\n`whats_new`, "
                   "`marketing_url`, `support_url`, `privacy_url`, `contact_email`."),
};
constexpr Field kOptimizerCopySetFields[] = {
    {"projectId", plain("string")},
    optional_field("description", plain("string")),
    optional_field("promotionalText", plain("string")),
    optional_field("publishDescription", plain("boolean")),
    optional_field("publishPromotionalText", plain("boolean")),
    optional_field("targetPhrases", list("string")),
};
constexpr Field kOptimizerLinksSetFields[] = {
    {"projectId", plain("string")},
    optional_field("whatsNew", plain("string")),
    optional_field("marketingUrl", plain("string")),
    optional_field("supportUrl", plain("string")),
    optional_field("privacyUrl", plain("string")),
    optional_field("contactEmail", plain("string")),
    optional_field("allLanguages", plain("boolean")),
    optional_field("publish", plain("boolean")),
};
constexpr Field kOptimizerCopyRewriteFields[] = {
    {"projectId", plain("string")},
    optional_field("fields", list("CopyField")),
    optional_field("directions", plain("string")),
    optional_field("ai", plain("AiProviderId")),
};
constexpr Field kOptimizerExportFields[] = {
    {"projectId", plain("string")},
    {"format", plain("ExportFormat")},
};

// Listing audit.
constexpr Field kAuditRunFields[] = {
    {"projectId", plain("string")},
    optional_field("options", plain("AuditRunOptions")),
};
constexpr Field kAuditDismissFields[] = {
    {"projectId", plain("string")},
    {"appId", plain("string")},
    optional_field("name", plain("string")),
    optional_field("iconUrl", plain("string")),
};
constexpr Field kAuditRestoreFields[] = {
    {"projectId", plain("string")},
    {"appId", plain("string")},
};
constexpr Field kAuditCompetitorAddFields[] = {
    {"projectId", plain("string")},
    {"appId", plain("string")},
    optional_field("name", plain("string")),
    optional_field("subtitle", plain("string")),
    optional_field("developer", plain("string")),
    optional_field("iconUrl", plain("string")),
    optional_field("storeUrl", plain("string")),
    optional_field("genre", plain("string")),
    optional_field("rating", plain("number")),
    optional_field("ratingCount", big()),
    optional_field("installs", big()),
};
constexpr Field kAuditCompetitorRemoveFields[] = {
    {"projectId", plain("string")},
    {"appId", plain("string")},
};

// Assistant.
constexpr Field kAssistantAskFields[] = {
    {"projectId", plain("string")},
    {"text", plain("string")},
    {"scope", plain("AssistantScope")},
    optional_field("ai", plain("AiProviderId")),
};
constexpr Field kAssistantClearFields[] = {
    {"projectId", plain("string")},
};
constexpr Field kAssistantApplyFields[] = {
    {"projectId", plain("string")},
    {"messageId", plain("string")},
    optional_field("actionIds", list("string")),
};
constexpr Field kAssistantDismissFields[] = {
    {"projectId", plain("string")},
    {"messageId", plain("string")},
    optional_field("actionIds", list("string")),
};

// Console and popularity connections.
constexpr Field kConsoleConnectFields[] = {
    {"store", plain("Store")},
    {"credentials", plain("ConsoleCredentials")},
};
constexpr Field kConsoleTestFields[] = {
    {"accountId", plain("string")},
};
constexpr Field kConsoleDisconnectFields[] = {
    {"accountId", plain("string")},
};
constexpr Field kConsolePackagesAddFields[] = {
    {"accountId", plain("string")},
    {"packageName", plain("string")},
};
constexpr Field kPopularityConnectFields[] = {
    {"source", plain("PopularitySource")},
    {"credentials", plain("PopularityCredentials")},
};
constexpr Field kPopularityDisconnectFields[] = {
    {"source", plain("PopularitySource")},
};

// Jobs, settings, import and export.
constexpr Field kJobStopFields[] = {
    {"jobId", plain("string")},
};
constexpr Field kJobResumeFields[] = {
    {"jobId", plain("string")},
    optional_field("provider", plain("AiProviderId")),
};
constexpr Field kSettingsSaveFields[] = {
    {"settings", literal("Partial<Settings>"), "Partial `Settings`; unknown keys are rejected."},
};
constexpr Field kImportFileFields[] = {
    {"path", plain("string")},
    {"format", plain("ImportFormat")},
    optional_field("folderId", plain("string")),
    optional_field("preview", plain("boolean")),
    optional_field("projectId", plain("string"),
                   "Extension: add imported phrases as keywords of this project."),
    optional_field("store", plain("Store"),
                   "Extension: store the export describes (default: the project's, else apple)."),
};
constexpr Field kExportBoardFields[] = {
    {"projectId", plain("string")},
    {"format", plain("ExportFormat")},
};
constexpr Field kExportHistoryFields[] = {
    {"projectId", plain("string")},
    {"format", plain("ExportFormat")},
};

// AI providers.
constexpr Field kAiSelectFields[] = {
    {"provider", plain("AiProviderId")},
    optional_field("model", plain("string")),
    optional_field("path", plain("string"),
                   "Pin one installed copy (a path from `ai_status` installations)."),
};
constexpr Field kAiTestFields[] = {
    {"provider", plain("AiProviderId")},
};
constexpr Field kAiKeySetFields[] = {
    {"provider", plain("AiProviderId")},
    {"key", plain("string")},
};
constexpr Field kAiKeyClearFields[] = {
    {"provider", plain("AiProviderId")},
};

// Alerts and listing changes.
constexpr Field kAlertsReadFields[] = {
    optional_field("ids", list("string")),
};
constexpr Field kAlertChannelsSaveFields[] = {
    optional_field("slackWebhook", plain("string")),
    {"email", plain("boolean")},
    {"digest", plain("AlertDigest")},
};
constexpr Field kAlertChannelsTestFields[] = {
    {"channel", plain("AlertChannelId")},
};

// Analytics, change events and next actions.
constexpr Field kAnalyticsRefreshFields[] = {
    {"projectId", plain("string")},
};
constexpr Field kAnalyticsConnectFields[] = {
    {"projectId", plain("string")},
    {"bucket", plain("string")},
};
constexpr Field kChangeAddFields[] = {
    {"projectId", plain("string")},
    {"day", plain("string")},
    {"label", plain("string")},
    optional_field("note", plain("string")),
};
constexpr Field kChangeUpdateFields[] = {
    {"id", plain("string")},
    {"day", plain("string")},
    {"label", plain("string")},
    optional_field("note", plain("string")),
};
constexpr Field kChangeRemoveFields[] = {
    {"id", plain("string")},
};
constexpr Field kActionsSetStatusFields[] = {
    {"id", plain("string")},
    {"status", plain("ActionStatus")},
    optional_field("snoozeDays", plain("number")),
};

// Reviews, rival reviews and saved review apps.
constexpr Field kReviewsSyncFields[] = {
    {"projectId", plain("string")},
};
constexpr Field kReviewsDraftFields[] = {
    {"projectId", plain("string")},
    {"reviewId", plain("string")},
    optional_field("directions", plain("string")),
    optional_field("ai", plain("AiProviderId")),
};
constexpr Field kReviewsDraftSaveFields[] = {
    {"projectId", plain("string")},
    {"reviewId", plain("string")},
    {"text", plain("string")},
};
constexpr Field kReviewsReplyFields[] = {
    {"projectId", plain("string")},
    {"reviewId", plain("string")},
    {"text", plain("string")},
};
constexpr Field kReviewsReplyDeleteFields[] = {
    {"projectId", plain("string")},
    {"reviewId", plain("string")},
};
constexpr Field kReviewsSettingsFields[] = {
    {"projectId", plain("string")},
    {"supportUrl", plain("string")},
};
constexpr Field kRivalReviewsFetchFields[] = {
    {"projectId", plain("string")},
    optional_field("country", plain("string")),
};
constexpr Field kReviewAppsAddFields[] = {
    {"store", plain("Store")},
    {"appId", plain("string")},
    {"name", plain("string")},
    optional_field("developer", plain("string")),
    optional_field("iconUrl", plain("string")),
};
constexpr Field kReviewAppsRemoveFields[] = {
    {"store", plain("Store")},
    {"appId", plain("string")},
};
constexpr Field kReviewAppsFetchFields[] = {
    {"store", plain("Store")},
    {"country", plain("string")},
    optional_field("appIds", list("string"), "Saved apps to read (default all, at most 10)."),
    optional_field("againstProjectId", plain("string")),
};

// Creatives and screenshots.
constexpr Field kCreativeSaveFields[] = {
    {"projectId", plain("string")},
    {"captions", list("string")},
    {"event", plain("CreativeEvent")},
};
constexpr Field kScreenshotsSaveFields[] = {
    {"projectId", plain("string")},
    {"design", plain("ScreenshotDesign")},
    optional_field("revision", plain("string")),
};
constexpr Field kScreenshotsHeadingsFields[] = {
    {"projectId", plain("string")},
    optional_field("slideId", plain("string")),
    optional_field("overwrite", plain("boolean")),
    optional_field("directions", plain("string")),
    optional_field("ai", plain("AiProviderId")),
};
constexpr Field kScreenshotsTranslateFields[] = {
    {"projectId", plain("string")},
    optional_field("locales", list("string")),
    optional_field("ai", plain("AiProviderId")),
};
constexpr Field kScreenshotsUploadFields[] = {
    {"projectId", plain("string")},
    optional_field("dryRun", plain("boolean")),
    optional_field("locales", list("string")),
};
constexpr Field kScreenshotsSlideSetFields[] = {
    {"projectId", plain("string")},
    optional_field("slideId", plain("string")),
    optional_field("locale", plain("string")),
    optional_field("heading", plain("string")),
    optional_field("subheading", plain("string")),
    optional_field("plain", plain("boolean")),
    optional_field("plainDevice", plain("ScreenshotDevice")),
    optional_field("layout", plain("LayoutPreset")),
    optional_field("template", plain("string")),
    optional_field("bullets", list("string")),
    optional_field("quote", literal("Partial<ReviewQuote>")),
    optional_field("chips", list("string")),
    optional_field("badge", plain("string")),
    optional_field("detail", literal("Partial<CropRect>")),
    optional_field("style", literal("Partial<SlideStyle>")),
    optional_field("device", literal("Partial<DeviceLayer>")),
    optional_field("notification", literal("Partial<NotificationCard>")),
    optional_field("clearNotification", plain("boolean")),
    optional_field("boxes",
                   literal("Array<Partial<SlideBox> & { remove?: boolean, order?: string }>")),
    optional_field("list", plain("ScreenshotDevice")),
};
constexpr Field kScreenshotsSlidesArrangeFields[] = {
    {"projectId", plain("string")},
    optional_field("device", plain("ScreenshotDevice")),
    optional_field("own", plain("boolean")),
    optional_field("order", list("string")),
};
constexpr Field kScreenshotsThemeSetFields[] = {
    {"projectId", plain("string")},
    optional_field("theme", literal("Partial<ScreenshotTheme>")),
    optional_field("devices", list("ScreenshotDevice")),
    optional_field("landscape", list("ScreenshotDevice")),
    optional_field("styleTheme", plain("string")),
    optional_field("template", plain("string")),
};
constexpr Field kScreenshotsImageImportFields[] = {
    {"projectId", plain("string")},
    {"path", plain("string")},
    {"slideId", plain("string")},
    {"device", plain("ScreenshotDevice")},
    optional_field("locale", plain("string")),
    optional_field("slot", plain("ImageSlot")),
    optional_field("boxId", plain("string")),
};
constexpr Field kScreenshotsRenderFields[] = {
    {"projectId", plain("string")},
};

// Pricing, Apple Ads, custom product pages and creative generation.
constexpr Field kPricingPlanSetFields[] = {
    {"projectId", plain("string")},
    {"patch", plain("PricingPlanPatch")},
};
constexpr Field kPricingPublishFields[] = {
    {"projectId", plain("string")},
    optional_field("productIds", list("string")),
    optional_field("approval", plain("string")),
};
constexpr Field kAdsAccountSelectFields[] = {
    {"projectId", plain("string")},
    {"accountId", plain("string")},
};
constexpr Field kAdsCampaignCreateFields[] = {
    {"projectId", plain("string")},
    {"draft", plain("AdsCampaignDraft")},
    optional_field("approval", plain("string")),
};
constexpr Field kProductPagesSaveFields[] = {
    {"projectId", plain("string")},
    {"page", plain("ProductPageInput")},
};
constexpr Field kProductPagesDeleteFields[] = {
    {"projectId", plain("string")},
    {"pageId", plain("string")},
    optional_field("approval", plain("string")),
};
constexpr Field kProductPagesPublishFields[] = {
    {"projectId", plain("string")},
    optional_field("pageIds", list("string")),
    optional_field("dryRun", plain("boolean")),
    optional_field("approval", plain("string")),
};
constexpr Field kCreativeGenerateFields[] = {
    {"projectId", plain("string")},
    optional_field("captions", plain("number")),
    optional_field("event", plain("boolean")),
    optional_field("directions", plain("string")),
    optional_field("ai", plain("AiProviderId")),
};

// MCP, updates and feedback.
constexpr Field kMcpInstallFields[] = {
    {"client", plain("McpClientId")},
};
constexpr Field kMcpUninstallFields[] = {
    {"client", plain("McpClientId")},
};
constexpr Field kMcpHttpSetFields[] = {
    {"enabled", plain("boolean")},
    optional_field("port", plain("number")),
};
constexpr Field kFeedbackSendFields[] = {
    {"kind", plain("FeedbackKind")},
    {"message", plain("string")},
    optional_field("email", plain("string")),
    optional_field("screenshot", plain("string")),
    optional_field("diagnostics", plain("boolean")),
};

// Indexed by ActionKind: each command's fields, in the order its payload declares them.
constexpr std::span<const Field> kActionFields[] = {
    kProjectAddFields,
    kProjectLinkFields,
    kProjectAddAllFields,
    kProjectBrainstormFields,
    kProjectUpdateFields,
    kProjectMarketsFields,
    kProjectMoveFields,
    kProjectRemoveFields,
    kProjectResyncFields,
    kProjectPairFields,
    kProjectUnpairFields,
    kProjectPairDismissFields,
    kFolderCreateFields,
    kFolderRenameFields,
    kFolderRemoveFields,
    kKeywordAddFields,
    kKeywordUpdateFields,
    kKeywordHideFields,
    kKeywordRemoveFields,
    kKeywordAvoidFields,
    kKeywordLocalizeFields,
    kKeywordsSuggestFields,
    kTermSetFields,
    kCheckRunFields,
    kSearchTermsRefreshFields,
    kPopularityFetchFields,
    kOptimizerStartFields,
    kOptimizerMoreFields,
    kOptimizerOptionAddFields,
    kOptimizerOptionUpdateFields,
    kOptimizerOptionRemoveFields,
    kOptimizerChooseFields,
    kOptimizerLocalizeFields,
    kOptimizerLocaleSetFields,
    kOptimizerLocalePickFields,
    kOptimizerClearFields,
    kOptimizerReviewFields,
    kOptimizerReviewUndoFields,
    kOptimizerUndoFields,
    kOptimizerRedoFields,
    kOptimizerNameUploadFields,
    kOptimizerPublishFields,
    kOptimizerCopySetFields,
    kOptimizerLinksSetFields,
    kOptimizerCopyRewriteFields,
    kOptimizerExportFields,
    kAuditRunFields,
    kAuditDismissFields,
    kAuditRestoreFields,
    kAuditCompetitorAddFields,
    kAuditCompetitorRemoveFields,
    kAssistantAskFields,
    kAssistantClearFields,
    kAssistantApplyFields,
    kAssistantDismissFields,
    kConsoleConnectFields,
    kConsoleTestFields,
    kConsoleDisconnectFields,
    kConsolePackagesAddFields,
    kPopularityConnectFields,
    kPopularityDisconnectFields,
    kJobStopFields,
    kJobResumeFields,
    {},
    kSettingsSaveFields,
    kImportFileFields,
    kExportBoardFields,
    kExportHistoryFields,
    kAiSelectFields,
    kAiTestFields,
    kAiKeySetFields,
    kAiKeyClearFields,
    {},
    kAlertsReadFields,
    {},
    {},
    kAlertChannelsSaveFields,
    kAlertChannelsTestFields,
    kAnalyticsRefreshFields,
    kAnalyticsConnectFields,
    kChangeAddFields,
    kChangeUpdateFields,
    kChangeRemoveFields,
    kActionsSetStatusFields,
    kReviewsSyncFields,
    kReviewsDraftFields,
    kReviewsDraftSaveFields,
    kReviewsReplyFields,
    kReviewsReplyDeleteFields,
    kReviewsSettingsFields,
    kRivalReviewsFetchFields,
    kReviewAppsAddFields,
    kReviewAppsRemoveFields,
    kReviewAppsFetchFields,
    kCreativeSaveFields,
    kScreenshotsSaveFields,
    kScreenshotsHeadingsFields,
    kScreenshotsTranslateFields,
    kScreenshotsUploadFields,
    kScreenshotsSlideSetFields,
    kScreenshotsSlidesArrangeFields,
    kScreenshotsThemeSetFields,
    kScreenshotsImageImportFields,
    kScreenshotsRenderFields,
    kPricingPlanSetFields,
    kPricingPublishFields,
    kAdsAccountSelectFields,
    kAdsCampaignCreateFields,
    kProductPagesSaveFields,
    kProductPagesDeleteFields,
    kProductPagesPublishFields,
    kCreativeGenerateFields,
    kMcpInstallFields,
    kMcpUninstallFields,
    kMcpHttpSetFields,
    {},
    {},
    {},
    kFeedbackSendFields,
};

static_assert(std::size(kActionFields) == std::size(kActionNames));

}  // namespace

std::span<const Field> action_fields(ActionKind kind) {
    return kActionFields[static_cast<std::size_t>(kind)];
}

std::string action_union_body(std::string_view large_integer) {
    std::array<Variant, std::size(kActionNames)> variants{};
    for (std::size_t i = 0; i < variants.size(); ++i) {
        variants[i] = Variant{kActionNames[i], kActionFields[i]};
    }
    PrintSettings settings;
    settings.large_integer = large_integer;
    std::string body;
    body.reserve(16 * 1024);
    append_tagged_union_body(body, "type", variants, settings);
    return body;
}

}  // namespace vorlaquin::engine::api
