// Shared by the tests of the API declaration text (api_*_test.cpp) and the TypeScript check
// program of the desktop tests: the full order of the generated declarations, and a reader of the
// printed text that finds a declaration's fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlaquin::engine::api_test {

// Every generated declaration of the text, in printing order (the header's twelve before them,
// `CommandMap` and `EventMap` after them).
// clang-format off
inline constexpr std::string_view kFullDeclarationOrder[] = {
    "MarketInfo", "AppSummary", "Listing", "McpClientId", "McpClientStatus", "McpHttpStatus",
    "FeedbackKind", "Feedback", "ErrorAction", "PackageFix", "ApiError", "Schedule", "ProjectKind",
    "ProjectSummary", "Folder", "JobKind", "JobStatus", "AiPauseView", "Job", "AiProviderId",
    "Theme", "CheckSpeed", "MetricDriver", "CellDisplay", "Effort", "UpdateChannel",
    "AlertSettings", "Settings", "Snapshot", "ConsoleApp", "AccountState", "ConsoleAccount",
    "AiSetupStep", "AiInstallSource", "AiInstallation", "AiProviderStatus", "AiModelOption",
    "AiCallsQuery", "AiCallEntry", "AiCallTotals", "AiCallLog", "PopularityProviderStatus",
    "RankAlert", "AssistantScope", "MessageRole", "AssistantChangeStatus", "AssistantChange",
    "AssistantMessage", "AssistantThread", "NextVersion", "ExportFile", "FileEncoding",
    "ImportFormat", "ImportApp", "FieldChange", "PublishPreviewRow", "PreviewSource",
    "PublishPreview", "AppFactsView", "ListingChangeView", "AuditVerdictId", "AuditEase",
    "AuditTone", "AuditActionId", "AuditIssueKind", "AuditSeverity", "AuditHeadPosition",
    "AuditRunStatus", "AuditRankings", "AuditField", "AuditHead", "AuditListing",
    "AuditBestChance", "AuditCompetition", "AuditIssue", "AuditPhraseRow", "AuditCompetitorFacts",
    "AuditCompetitor", "AuditTakeaway", "AuditConclusion", "AuditWinnable", "AuditWinnableStatus",
    "AuditCountry", "AuditRunOptions", "AuditRunView", "AuditDismissed", "AuditPoint", "AuditView",
    "CalibrationView", "RatingPointView", "RatingMarket", "RatingsView", "ChangeKind",
    "ImpactVerdict", "ImpactSignal", "ImpactCoverage", "ChangeFieldView", "ImpactWindowView",
    "RankWindowView", "KeywordMoveView", "RankImpactView", "TrafficWindowView",
    "TrafficImpactView", "RatingWindowView", "RatingImpactView", "SearchScoreImpactView",
    "MarketImpactView", "ChangeEventView", "ChangeImpactView", "ActionBand", "ActionStatus",
    "ActionDoneCheck", "ActionGoKind", "ActionReviewsGo", "ActionGo", "ActionEvidence",
    "ActionMetric", "ActionItem", "ActionCounts", "ActionsView", "TopPair", "OverviewMeasures",
    "OverviewChange", "OverviewPoint", "OverviewTraffic", "DashboardApp", "DashboardView",
    "RivalShare", "MarketScoreView", "OverviewCountry", "NearTopPhrase", "RankMoveView",
    "AppInsightsView", "PopularSearch", "PopularSearches", "SearchTermsState", "SearchTermTotals",
    "SearchTermIdea", "SearchTermMarket", "SearchTermsView", "AdsState", "AdsAccount",
    "AdsKeyword", "AdsResults", "AdsCountry", "AdsCampaign", "AdsRejectedKeyword",
    "AdsCreateReport", "AdsView", "AdsBidOptions", "AdsBid", "AdsBudget", "AdsBidsView",
    "AdsCampaignDraft", "ScreenshotDevice", "DeviceFrame", "SafeArea", "DeviceSpec",
    "HeadingPosition", "FrameStyle", "LayoutPreset", "ScreenshotTheme", "SlideStyle",
    "DeviceLayer", "NotificationStyle", "NotificationCard", "BoxKind", "BoxAlign", "SlideBox",
    "ScreenshotSlide", "HeadingTranslation", "ScreenshotDesign", "ScreenshotLocale",
    "RenderTarget", "CheckLevel", "ScreenshotCheck", "ImageSize", "ReviewQuote", "CropRect",
    "TemplateGroup", "TemplateOrientation", "TemplateSlot", "ImageSlot", "ScreenshotTemplate",
    "StyleTheme", "ScreenshotsView", "ScreenshotImageInfo", "ScreenshotImport",
    "ScreenshotExportLayout", "CaptureSource", "ScreenshotsRenderRequest", "ImportPreview",
    "UpdateState", "UpdateStatus", "Point", "Estimate", "CellPopularity", "LastReported",
    "EstimateCalibration", "BrandSearchInfo", "ListingCover", "Cell", "KeywordSource", "SectionId",
    "RowSummary", "BoardRow", "BoardSection", "CompetitorRelation", "CompetitorRow",
    "AvoidPhraseView", "UntrackedWord", "Board", "MatchField", "MatchRange", "TermResult",
    "SearchInfo", "EstimateConfidence", "AutocompleteOutcome", "DensityOrigin",
    "EstimateProvenanceView", "CoverageItem", "ListingCoverageNote", "TermDetail", "CoverageField",
    "OptionPhrase", "ListingCheckLevel", "ListingCheckKind", "ListingCheck", "TextChecks",
    "ListingOption", "LocaleCandidate", "LocaleCandidates", "LocaleStatus", "LocaleMetrics",
    "LocaleDraft", "CopyField", "PhraseDensity", "CopyAnalysis", "ListingCopy", "ListingLinks",
    "OptimizerStep", "OptimizerRunKind", "OptimizerRunError", "LocaleFailure", "ReviewPart",
    "ReviewSeverity", "ReviewSource", "ReviewChange", "ReviewLook", "ReviewRun", "FinalReview",
    "FieldEdit", "HistoryStep", "EditHistory", "NameRename", "OptimizerState", "ListingPatch",
    "AddKind", "KeywordSection", "ExportFormat", "AnalyticsSourceId", "AnalyticsState",
    "AnalyticsTotals", "AnalyticsDay", "AnalyticsSource", "AnalyticsCountry", "AnalyticsKeyword",
    "AnalyticsSourceDay", "AnalyticsSearchTerm", "AnalyticsHistoryState", "AnalyticsHistory",
    "StoreAnalytics", "ReviewsState", "ReplyFilter", "ReviewsQuery", "ReviewReplyView",
    "StoreReviewView", "ReviewPhrase", "ReviewsSummary", "ReviewMarket", "ReviewKeywordIdea",
    "ReviewsView", "RivalReviewApp", "RivalQuote", "RivalThemeApp", "ThemeStatus", "RivalTheme",
    "RivalReviewsView", "ReviewInsightApp", "ReviewInsightsView", "PublicReviewsQuery",
    "PublicReviewItem", "PublicReviewsPage", "AlertDigest", "AlertChannelId", "AlertChannels",
    "CreativeEvent", "CreativeLimits", "CreativeDraft", "CheckEstimate", "LocalizeScope",
    "LocalizeEstimate", "PricingMethod", "PricingProductKind", "PricingPlan", "PricingSkip",
    "PricingRow", "PricingProduct", "PricingCountry", "PricingMethodPreview", "PricingSource",
    "PricingFailure", "PricingRunProduct", "PricingRun", "PricingStatus", "PricingView",
    "PricePatch", "PricingPlanPatch", "ProductPagesStatus", "ProductPageDraft", "ProductPageInput",
    "RemotePageLocale", "RemotePage", "ProductPageRow", "ProductPagesRunPage", "ProductPagesRun",
    "ProductPagesView", "MatchingSearch", "ProductPageSearches", "ConsoleCredentials",
    "PopularityCredentials", "Action", "StateChanged", "RankAlertKind", "RankAlertEvent"};
// clang-format on

// The names the text declares with "export type ", in order.
inline std::vector<std::string> declared_names(std::string_view text) {
    constexpr std::string_view opening = "export type ";
    std::vector<std::string> names;
    for (auto pos = text.find(opening); pos != std::string_view::npos;
         pos = text.find(opening, pos + 1)) {
        if (pos != 0 && text[pos - 1] != '\n') continue;
        const auto start = pos + opening.size();
        names.emplace_back(text.substr(start, text.find(' ', start) - start));
    }
    return names;
}

// The body of `name`'s declaration, from after " = " to before its ";" and line feed; empty when
// the text does not declare it.
inline std::string_view declaration_body(std::string_view text, std::string_view name) {
    const std::string opening = "export type " + std::string(name) + " = ";
    auto start = text.find(opening);
    while (start != std::string_view::npos && start != 0 && text[start - 1] != '\n') {
        start = text.find(opening, start + 1);
    }
    if (start == std::string_view::npos) return {};
    start += opening.size();
    const auto end = text.find(";\n", start);
    return text.substr(start, end - start);
}

struct DeclaredField {
    std::string name;
    bool optional = false;
    std::string type;
};

// The fields of an object body as printed ("{ a: string, \n/** doc*/\nb?: X, }"): doc comments
// dropped, split at the commas that stand outside brackets, braces and quotes.
inline std::vector<DeclaredField> object_fields(std::string_view body) {
    std::string flat;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body.substr(i, 3) == "/**") {
            i = body.find("*/", i) + 1;
            continue;
        }
        flat += body[i] == '\n' ? ' ' : body[i];
    }
    std::vector<DeclaredField> fields;
    const auto first = flat.find('{');
    const auto last = flat.rfind('}');
    if (first == std::string::npos || last == std::string::npos) return fields;
    std::string piece;
    int depth = 0;
    bool quoted = false;
    auto take = [&] {
        const auto a = piece.find_first_not_of(' ');
        if (a == std::string::npos) return;
        const auto b = piece.find_last_not_of(' ');
        const std::string item = piece.substr(a, b - a + 1);
        const auto colon = item.find(':');
        DeclaredField field;
        field.name = item.substr(0, colon);
        if (!field.name.empty() && field.name.back() == '?') {
            field.optional = true;
            field.name.pop_back();
        }
        field.type = item.substr(colon + 2);
        fields.push_back(std::move(field));
    };
    for (std::size_t i = first + 1; i < last; ++i) {
        const char c = flat[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '{' || c == '<' || c == '[')) ++depth;
        if (!quoted && (c == '}' || c == '>' || c == ']')) --depth;
        if (!quoted && depth == 0 && c == ',') {
            take();
            piece.clear();
            continue;
        }
        piece += c;
    }
    take();
    return fields;
}

// The declared name a field's type leads to, with its wrappers taken off ("Array<Cell> | null"
// gives "Cell", "{ [key in string]: Array<CompetitorRow> }" gives "CompetitorRow").
inline std::string element_type(std::string type) {
    constexpr std::string_view null_suffix = " | null";
    if (type.size() > null_suffix.size() &&
        type.compare(type.size() - null_suffix.size(), null_suffix.size(), null_suffix) == 0) {
        type.resize(type.size() - null_suffix.size());
    }
    constexpr std::string_view map_open = "{ [key in string]: ";
    if (type.rfind(map_open, 0) == 0)
        type = type.substr(map_open.size(), type.size() - map_open.size() - 2);
    if (type.rfind("Array<", 0) == 0) type = type.substr(6, type.size() - 7);
    return type;
}

}  // namespace vorlaquin::engine::api_test
