// The add-app dialog's rules: search pages, package names, set-up options, listing languages,
// own apps and import formats.

const LIMITS = [10, 50, 200];

// The next page size of a search, or null at the largest.
export function nextLimit(limit: number): number | null {
  return LIMITS.find((l) => l > limit) ?? null;
}

export function canLoadMore(count: number, limit: number): boolean {
  return count >= limit && nextLimit(limit) !== null;
}

const PACKAGE = /^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+$/;

// A package name from what was typed or pasted: a Google Play link gives its `id` parameter.
export function packageFromInput(text: string): { packageName: string; error: string | null } {
  let value = text.trim();
  const id = /[?&]id=([^&#]+)/.exec(value);
  if (/^https?:\/\//i.test(value) && id) {
    try {
      value = decodeURIComponent(id[1]);
    } catch {
      value = id[1];
    }
  }
  return {
    packageName: value,
    error: PACKAGE.test(value) ? null : "Use the id from the app's Play Store link, like com.example.app.",
  };
}

export interface SetupOptions {
  mainLocale: string;
  brief: string;
  ai: string;
}

// The options as `project.add` takes them: each only when chosen.
export function setupFields(o: SetupOptions): Record<string, string> {
  const out: Record<string, string> = {};
  if (o.mainLocale) out.mainLocale = o.mainLocale;
  const brief = o.brief.trim().slice(0, 4000);
  if (brief) out.brief = brief;
  if (o.ai) out.ai = o.ai;
  return out;
}

// The listing languages to offer: the chosen markets' first, then en-US, then every market's, sorted.
export function localeChoices(markets: readonly { country: string; listingLocales?: string[] }[], chosen: readonly string[]): string[] {
  const out: string[] = [];
  const add = (l: string) => void (out.includes(l) || out.push(l));
  for (const c of chosen) markets.find((m) => m.country === c)?.listingLocales?.forEach(add);
  add("en-US");
  [...new Set(markets.flatMap((m) => m.listingLocales ?? []))].sort().forEach(add);
  return out;
}

export interface OwnApp {
  id: string;
  accountId: string;
  name: string;
  bundleId?: string | null;
  iconUrl?: string | null;
  released?: boolean;
  tracked?: boolean;
}

// Own apps matching the search text, grouped by account in the accounts' order.
export function ownAppGroups(apps: readonly OwnApp[], text: string, accounts: readonly { id: string; label?: string | null }[]) {
  const q = text.trim().toLowerCase();
  const matching = apps.filter((a) => q === "" || a.name.toLowerCase().includes(q) || (a.bundleId ?? "").toLowerCase().includes(q));
  const ids = [...new Set([...accounts.map((a) => a.id), ...matching.map((a) => a.accountId)])];
  return ids
    .map((id) => ({ id, label: accounts.find((a) => a.id === id)?.label || "Developer account", apps: matching.filter((a) => a.accountId === id) }))
    .filter((g) => g.apps.length > 0);
}

export function importFormat(fileName: string): "astro" | "csv" {
  return /astro/i.test(fileName) ? "astro" : "csv";
}
