// The client API: one member per UI command, each taking the arguments the screens send.
import { getBackend, invoke, listenEvent, toUiError } from "./backend";
import type { Action } from "./lib/scope";

type Args = Record<string, unknown>;
const none = () => ({});
const pass = (a: Args = {}) => a;

function member<A extends unknown[]>(command: string, args: (...a: A) => Args) {
  return <T = unknown>(...a: A): Promise<T> => invoke<T>(command, args(...a));
}

function optional(base: Args, extra: Args): Args {
  const out = { ...base };
  for (const [k, v] of Object.entries(extra)) if (v !== undefined && v !== false) out[k] = v;
  return out;
}

export const api = {
  snapshot: member("get_snapshot", none),
  board: member("get_board", (projectId: string) => ({ projectId })),
  term: member("get_term", (projectId: string, keywordId: string, market: string) => ({ projectId, keywordId, market })),
  optimizer: member("get_optimizer", (projectId: string) => ({ projectId })),
  markets: member("list_markets", (store: string) => ({ store })),
  searchStore: member("search_store", pass),
  consoleApps: member("console_apps", (store: string) => ({ store })),
  consoleAccounts: member("console_accounts", none),
  aiStatus: member("ai_status", none),
  aiModels: member("ai_models", (provider: string) => ({ provider })),
  aiCalls: member("ai_calls", (query: Args = {}) => ({ query })),
  popularity: member("popularity_status", none),
  googleAdsSignIn: member("google_ads_sign_in", (clientJson: string) => ({ clientJson })),
  nextVersion: member("next_version", (projectId: string) => ({ projectId })),
  publishPreview: member("publish_preview", (projectId: string) => ({ projectId })),
  appFacts: member("app_facts", (store: string, country: string, ids: string[]) => ({ store, country, ids: ids.slice(0, 50) })),
  listingChanges: member("list_listing_changes", none),
  audit: member("get_audit", (projectId: string) => ({ projectId })),
  pricing: member("get_pricing", (projectId: string, refresh?: boolean) => optional({ projectId }, { refresh })),
  productPages: member("get_product_pages", (projectId: string, refresh?: boolean) => optional({ projectId }, { refresh })),
  productPageSearches: member("get_product_page_searches", (projectId: string, locale: string, keywords: string[]) => ({ projectId, locale, keywords })),
  calibration: member("volume_calibration", none),
  ratings: member("get_ratings", (projectId: string, days: number) => ({ projectId, days })),
  changeImpact: member("get_change_impact", (projectId: string, days: number) => ({ projectId, days })),
  actions: member("get_actions", (projectId?: string) => optional({}, { projectId })),
  dashboard: member("get_dashboard", none),
  appInsights: member("get_app_insights", (projectId: string, days: number) => ({ projectId, days })),
  screenshots: member("get_screenshots", (projectId: string) => ({ projectId })),
  screenshotImage: member("screenshot_image", (projectId: string, imageId: string) => ({ projectId, imageId })),
  screenshotImageAdd: member("screenshot_image_add", (projectId: string, data: string) => ({ projectId, data })),
  screenshotRenderSave: member("screenshot_render_save", pass),
  screenshotsImport: member("screenshots_import", (projectId: string, locale?: string) => optional({ projectId }, { locale })),
  exportScreenshots: member("export_screenshots", (projectId: string, layout = "zip", pickFolder?: boolean) => optional({ projectId, layout }, { pickFolder })),
  screenshotCapture: member("screenshot_capture", (projectId: string, source: unknown) => ({ projectId, source })),
  popularSearches: member("popular_searches", pass),
  searchTerms: member("get_search_terms", (projectId: string, days: number) => ({ projectId, days })),
  appleAds: member("get_apple_ads", (projectId: string, days: number, accountId?: string) => optional({ projectId, days }, { accountId })),
  adsBids: member("get_ads_bids", (projectId: string, country: string, keywords?: string[], accountId?: string) => optional({ projectId, country }, { keywords, accountId })),
  alerts: member("list_alerts", none),
  mcpClients: member("mcp_clients", none),
  mcpHttpStatus: member("mcp_http_status", none),
  assistant: member("get_assistant", pass),
  updateStatus: member("update_status", none),
  importPreview: member("import_preview", pass),
  exportData: member("export_data", pass),
  analytics: member("get_analytics", pass),
  reviews: member("get_reviews", pass),
  rivalReviews: member("get_rival_reviews", pass),
  reviewInsights: member("get_review_insights", pass),
  publicReviews: member("get_public_reviews", pass),
  alertChannels: member("alert_channels", none),
  creative: member("get_creative", (projectId: string) => ({ projectId })),
  checkEstimate: member("check_estimate", pass),
  localizeEstimate: member("localize_estimate", pass),
  dispatch: member("dispatch", (action: Action) => ({ action })),
  appInfo: member("app_info", none),
  captureWindow: member("capture_window", none),
  runAiSetup: member("run_ai_setup", (provider: string, step: string) => ({ provider, step })),
  pickImportFile: member("pick_import_file", none),
  openExternal: member("open_external", (url: string) => ({ url })),
  revealPath: member("reveal_path", (path: string) => ({ path })),
  findAscKeys: member("find_asc_keys", none),
  readAscKey: member("read_asc_key", (path: string) => ({ path })),
};

export { listenEvent };

export interface RenderTarget {
  projectId: string;
  fingerprint: string;
  locale: string;
  device: string;
  slot: number;
}

// Base64 of the bytes, converted in slices so no single call gets too many arguments.
export function base64Of(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 32_768) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 32_768));
  }
  return btoa(binary);
}

export async function uploadRender(target: RenderTarget, png: Uint8Array): Promise<unknown> {
  const b = await getBackend();
  try {
    if (b.invokeRaw) {
      return await b.invokeRaw("screenshot_render_put", png, {
        "x-project-id": target.projectId,
        "x-fingerprint": target.fingerprint,
        "x-locale": target.locale,
        "x-device": target.device,
        "x-slot": String(target.slot),
      });
    }
    return await b.invoke("screenshot_render_save", { ...target, data: base64Of(png) });
  } catch (error) {
    throw toUiError(error);
  }
}
