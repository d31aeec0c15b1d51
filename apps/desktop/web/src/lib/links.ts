// The store and console pages of an app.

export interface LinkedApp {
  store: "apple" | "google";
  kind?: string;
  appId?: string | null;
  mainMarket?: string;
}

export function storePageUrl(app: LinkedApp): string | null {
  if (!app.appId) return null;
  if (app.store === "apple") return `https://apps.apple.com/${app.mainMarket ?? "us"}/app/id${encodeURIComponent(app.appId)}`;
  return `https://play.google.com/store/apps/details?id=${encodeURIComponent(app.appId)}`;
}

export function consolePageUrl(app: LinkedApp): string | null {
  if (!app.appId || (app.kind ?? "mine") !== "mine") return null;
  if (app.store === "apple") return `https://appstoreconnect.apple.com/apps/${encodeURIComponent(app.appId)}/distribution`;
  return "https://play.google.com/console";
}
