// The data of the declaration text: the fixed header and trailer, and the generated declarations as
// tables, one file per group, each in its printing order. declarations.cpp puts the groups in the
// order of the text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "api/printer.hpp"
#include "vorlaquin/engine/wire/action_kind.hpp"

namespace vorlaquin::engine::api {

// The header: three comment lines, an empty line and the twelve base declarations, ending with a
// line feed. The trailer: a line feed, then `CommandMap`, an empty line and `EventMap`.
extern const std::string_view kDeclarationsHeader;
extern const std::string_view kDeclarationsTrailer;

// Markets, apps, listings, MCP status, feedback and errors (`MarketInfo` to `ApiError`).
std::span<const Declaration> market_and_app_declarations();
// Projects, folders, jobs and settings (`Schedule` to `Snapshot`).
std::span<const Declaration> project_declarations();
// Console accounts, AI providers, the AI call log and popularity sources (`ConsoleApp` to
// `PopularityProviderStatus`).
std::span<const Declaration> console_ai_declarations();
// Alerts, the assistant, files, the publish preview and listing changes (`RankAlert` to
// `ListingChangeView`).
std::span<const Declaration> alerts_files_declarations();
// The listing audit (`AuditVerdictId` to `AuditView`).
std::span<const Declaration> audit_declarations();
// Volume calibration and ratings (`CalibrationView` to `RatingsView`).
std::span<const Declaration> calibration_declarations();
// Change impact (`ChangeKind` to `ChangeImpactView`).
std::span<const Declaration> impact_declarations();
// Next actions (`ActionBand` to `ActionsView`).
std::span<const Declaration> actions_declarations();
// The dashboard and an app's insights (`TopPair` to `AppInsightsView`).
std::span<const Declaration> insights_declarations();
// Popular searches and search terms (`PopularSearch` to `SearchTermsView`).
std::span<const Declaration> searches_declarations();
// Apple Ads (`AdsState` to `AdsCampaignDraft`).
std::span<const Declaration> apple_ads_declarations();
// Screenshots: devices and looks (`ScreenshotDevice` to `DeviceLayer`), slides and designs
// (`NotificationStyle` to `RenderTarget`), the view, templates and transfers (`CheckLevel` to
// `ScreenshotsRenderRequest`).
std::span<const Declaration> screenshot_look_declarations();
std::span<const Declaration> screenshot_slides_declarations();
std::span<const Declaration> screenshots_view_declarations();
// The import preview and the updater (`ImportPreview` to `UpdateStatus`).
std::span<const Declaration> import_update_declarations();
// The keyword board (`Point` to `Board`) and its listing-coverage note (`CoverageItem`,
// `ListingCoverageNote`), printed apart.
std::span<const Declaration> board_declarations();
std::span<const Declaration> coverage_note_declarations();
// The keyword detail: `MatchField` to `EstimateProvenanceView`, and `TermDetail` apart.
std::span<const Declaration> term_part_declarations();
std::span<const Declaration> term_detail_declarations();
// The optimizer's text work (`CoverageField` to `ListingLinks`) and its state (`OptimizerStep` to
// `ListingPatch`).
std::span<const Declaration> optimizer_text_declarations();
std::span<const Declaration> optimizer_state_declarations();
// Command enumerations and store analytics (`AddKind` to `StoreAnalytics`).
std::span<const Declaration> analytics_declarations();
// Store reviews (`ReviewsState` to `ReviewsView`), rival reviews, review insights and public
// reviews (`RivalReviewApp` to `PublicReviewsPage`).
std::span<const Declaration> reviews_declarations();
std::span<const Declaration> rival_reviews_declarations();
// Alert channels, the creative draft and estimates (`AlertDigest` to `LocalizeEstimate`).
std::span<const Declaration> channels_estimates_declarations();
// Pricing (`PricingMethod` to `PricingPlanPatch`) and custom product pages (`ProductPagesStatus`
// to `ProductPageSearches`).
std::span<const Declaration> pricing_declarations();
std::span<const Declaration> product_pages_declarations();
// Connection credentials (`ConsoleCredentials`, `PopularityCredentials`).
std::span<const Declaration> credentials_declarations();
// The event payloads that follow `Action` (`StateChanged` to `RankAlertEvent`).
std::span<const Declaration> event_declarations();

// The body of `Action`: its variants in command order, tagged "type" with their wire names, joined
// with " | ". `large_integer` is what 64-bit integer fields print.
std::string action_union_body(std::string_view large_integer);
// One variant's fields after its tag item, as the union prints them.
std::span<const Field> action_fields(ActionKind kind);

}  // namespace vorlaquin::engine::api
