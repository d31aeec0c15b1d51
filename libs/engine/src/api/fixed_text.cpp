// The hand-written text around the generated declarations: the header with the base enumerations of
// the domain rules and `Market`, and the trailer that maps every UI command to its argument and
// result types and every event to its payload. Lists here use the "[]" form; the generated
// declarations write `Array<...>`.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {

// Ends with the line feed after `ListingField`.
const std::string_view kDeclarationsHeader =
    R"(// Generated from the engine's API source files by the engine's declaration test; do not edit by hand.
// The core enumerations of the domain rules are mirrored below, their values in snake_case.
// The structures that cross the boundary have camelCase mirrors in the API's core module.

export type Store = "apple" | "google";
export type Market = { store: Store; country: string };
export type PopularitySource = "apple_ads" | "google_ads_planner" | "imported";
export type PopularityState = "listed" | "at_floor" | "below_floor" | "unknown";
export type Verdict = "unchecked" | "unknown" | "replace" | "drop" | "winning" | "climb"
  | "consider" | "opportunity" | "tough" | "brand";
export type AdsLabel = "suspended" | "approval_required" | "unsupported" | "avoid" | "active_campaign"
  | "higher_cost" | "needs_review" | "lower_cost" | "keyword_demand" | "strong_market"
  | "start_small" | "selective_test" | "low_priority";
export type AdsClass = "unavailable" | "review" | "higher_cost" | "performing" | "measured"
  | "demand" | "limited_history" | "no_demand" | "unmeasured";
export type AdsAvailability = "available" | "approval_required" | "suspended" | "unsupported";
export type AdsDemandBasis = "estimate" | "popularity";
export type AdsBidSource = "apple_suggestion" | "own_history" | "market_estimate";
export type AdsMatchType = "exact" | "broad";
export type ListingField = "title" | "subtitle" | "keywords" | "short_description"
  | "description" | "promotional_text";
)";

// Begins with the line feed that leaves an empty line after the last generated declaration.
const std::string_view kDeclarationsTrailer = R"(
export type CommandMap = {
  get_snapshot: { args: Record<string, never>; result: Snapshot };
  get_board: { args: { projectId: string }; result: Board };
  get_term: { args: { projectId: string; keywordId: string; market: string }; result: TermDetail };
  get_optimizer: { args: { projectId: string }; result: OptimizerState };
  list_markets: { args: { store: Store }; result: MarketInfo[] };
  search_store: { args: { store: Store; term: string; country: string; limit?: number }; result: AppSummary[] };
  console_apps: { args: { store: Store }; result: ConsoleApp[] };
  console_accounts: { args: Record<string, never>; result: ConsoleAccount[] };
  ai_status: { args: Record<string, never>; result: AiProviderStatus[] };
  ai_calls: { args: { query?: AiCallsQuery }; result: AiCallLog };
  ai_models: { args: { provider: AiProviderId }; result: AiModelOption[] };
  popularity_status: { args: Record<string, never>; result: PopularityProviderStatus[] };
  google_ads_sign_in: { args: { clientJson: string }; result: string[] };
  next_version: { args: { projectId: string }; result: NextVersion };
  list_alerts: { args: Record<string, never>; result: RankAlert[] };
  get_assistant: { args: { projectId: string; scope: AssistantScope }; result: AssistantThread };
  import_preview: { args: { fileName: string; content: string; format: ImportFormat }; result: ImportPreview };
  mcp_clients: { args: Record<string, never>; result: McpClientStatus[] };
  mcp_http_status: { args: Record<string, never>; result: McpHttpStatus };
  update_status: { args: Record<string, never>; result: UpdateStatus };
  export_data: { args: { projectId: string; what: "board" | "history" | "optimizer" | "audit"; format: ExportFormat }; result: ExportFile };
  get_analytics: { args: { projectId: string; days: number; country?: string }; result: StoreAnalytics };
  get_reviews: { args: { projectId: string; query?: ReviewsQuery }; result: ReviewsView };
  get_rival_reviews: { args: { projectId: string; country?: string; appId?: string }; result: RivalReviewsView };
  get_public_reviews: { args: { store: Store; country: string; appIds: string[]; query?: PublicReviewsQuery }; result: PublicReviewsPage };
  get_review_insights: { args: { store: Store; country?: string; appIds?: string[]; againstProjectId?: string }; result: ReviewInsightsView };
  alert_channels: { args: Record<string, never>; result: AlertChannels };
  get_creative: { args: { projectId: string }; result: CreativeDraft };
  check_estimate: { args: { projectId: string; markets?: string[]; force?: boolean }; result: CheckEstimate };
  localize_estimate: { args: { projectId: string; scope?: LocalizeScope }; result: LocalizeEstimate };
  publish_preview: { args: { projectId: string }; result: PublishPreview };
  app_facts: { args: { store: Store; ids: string[]; country: string }; result: AppFactsView[] };
  list_listing_changes: { args: Record<string, never>; result: ListingChangeView[] };
  get_audit: { args: { projectId: string }; result: AuditView };
  get_pricing: { args: { projectId: string; refresh?: boolean }; result: PricingView };
  get_product_pages: { args: { projectId: string; refresh?: boolean }; result: ProductPagesView };
  get_product_page_searches: { args: { projectId: string; locale: string; keywords: string[] }; result: ProductPageSearches };
  volume_calibration: { args: Record<string, never>; result: CalibrationView };
  get_ratings: { args: { projectId: string; days?: number }; result: RatingsView };
  get_change_impact: { args: { projectId: string; days?: number }; result: ChangeImpactView };
  get_actions: { args: { projectId?: string }; result: ActionsView };
  get_dashboard: { args: Record<string, never>; result: DashboardView };
  get_app_insights: { args: { projectId: string; days?: number }; result: AppInsightsView };
  get_screenshots: { args: { projectId: string }; result: ScreenshotsView };
  screenshot_image: { args: { projectId: string; imageId: string }; result: string };
  screenshot_image_add: { args: { projectId: string; data: string }; result: ScreenshotImageInfo };
  screenshot_render_save: { args: { projectId: string; fingerprint: string; locale: string; device: ScreenshotDevice; slot: number; data: string }; result: null };
  screenshots_import: { args: { projectId: string; locale?: string }; result: ScreenshotImport };
  export_screenshots: { args: { projectId: string; layout?: ScreenshotExportLayout; pickFolder?: boolean }; result: ExportFile | null };
  screenshot_capture: { args: { projectId: string; source: CaptureSource }; result: ScreenshotImageInfo };
  popular_searches: { args: { store: Store; country: string; seed: string; projectId?: string }; result: PopularSearches };
  get_search_terms: { args: { projectId: string; days?: number }; result: SearchTermsView };
  get_apple_ads: { args: { projectId: string; days?: number; accountId?: string }; result: AdsView };
  get_ads_bids: { args: { projectId: string; country: string; keywords?: string[]; accountId?: string }; result: AdsBidsView };
  dispatch: { args: { action: Action }; result: null };
};

export type EventMap = {
  "state://changed": StateChanged;
  "jobs://progress": Job;
  "updates://changed": UpdateStatus;
  "alerts://rank": RankAlertEvent;
  "screenshots://render": ScreenshotsRenderRequest;
};
)";

}  // namespace vorlaquin::engine::api
