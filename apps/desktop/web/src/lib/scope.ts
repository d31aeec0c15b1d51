// Which cached data a change makes stale. A query key is a list whose first element names the
// family and, for per-project families, whose second element is the project id.

export interface InvalidationScope {
  projects: "all" | string[];
  families: string[];
}

export const EVERYTHING: InvalidationScope = { projects: "all", families: [] };
const NOTHING_MORE: InvalidationScope = { projects: [], families: [] };

const NEVER_STALE = new Set(["markets", "screenshot-image", "appInfo", "appFacts", "popular", "search"]);
const ALWAYS_FRESHENED = new Set(["snapshot", "dashboard", "actions"]);
const PER_PROJECT = new Set([
  "board", "term", "optimizer", "audit", "ratings", "screenshots", "assistant", "nextVersion",
  "publishPreview", "analytics", "creative", "checkEstimate", "localizeEstimate", "pricing",
  "productPages", "productPageSearches", "changeImpact", "reviews", "rivalReviews", "appInsights",
  "searchTerms", "appleAds",
]);
const PROJECT_CHANGE_FAMILIES = ["alerts", "listingChanges", "calibration"];

export function matchesScope(key: readonly unknown[], scope: InvalidationScope): boolean {
  const family = String(key[0]);
  if (scope.families.includes(family)) return true;
  if (NEVER_STALE.has(family)) return false;
  if (ALWAYS_FRESHENED.has(family) || scope.projects === "all") return true;
  if (PER_PROJECT.has(family)) return scope.projects.includes(String(key[1]));
  return false;
}

function union<T>(a: readonly T[], b: readonly T[]): T[] {
  const out = [...a];
  for (const x of b) if (!out.includes(x)) out.push(x);
  return out;
}

export function mergeScopes(a: InvalidationScope, b: InvalidationScope): InvalidationScope {
  return {
    projects: a.projects === "all" || b.projects === "all" ? "all" : union(a.projects, b.projects),
    families: union(a.families, b.families),
  };
}

function projectScope(id: string): InvalidationScope {
  return { projects: [id], families: [...PROJECT_CHANGE_FAMILIES] };
}

export function scopeOfStateChanged(payload: unknown): InvalidationScope {
  const ids = (payload as { projectIds?: unknown } | null)?.projectIds;
  if (!Array.isArray(ids) || ids.length === 0) return EVERYTHING;
  return { projects: ids.map(String), families: [...PROJECT_CHANGE_FAMILIES] };
}

const FAMILIES_BY_HEAD: Record<string, string[]> = {
  console: ["consoleAccounts", "consoleApps"],
  popularity: ["popularity", "calibration", "board", "term", "audit", "searchTerms", "appInsights", "appleAds"],
  ai: ["ai", "aiCalls"],
  alerts: ["alerts", "alertChannels"],
  listing_changes: ["listingChanges"],
  mcp: ["mcp"],
  updates: ["updates"],
  keyword: ["board", "term", "audit", "optimizer", "appInsights"],
  term: ["board", "term", "audit", "appInsights"],
  change: ["changeImpact"],
  actions: ["actions"],
};

export interface Action {
  type: string;
  [field: string]: unknown;
}

export function scopeOfAction(action: Action): InvalidationScope {
  const head = action.type.split(".")[0];
  if (["export", "feedback", "job", "jobs", "folder"].includes(head) || action.type === "optimizer.export") {
    return { ...NOTHING_MORE, projects: [] };
  }
  if (action.type === "console.packages.add") return EVERYTHING;
  if (typeof action.projectId === "string") return projectScope(action.projectId);
  if (head === "project") {
    return typeof action.id === "string"
      ? { projects: [action.id], families: ["consoleApps"] }
      : { projects: [], families: ["consoleApps"] };
  }
  const families = FAMILIES_BY_HEAD[head];
  return families ? { projects: [], families: [...families] } : EVERYTHING;
}

// Merges bursts of scopes: the first starts a timer, later ones join it, and when it fires the
// merged scope is handed over once.
export class ScopeCoalescer {
  private pending: InvalidationScope | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly flush: (scope: InvalidationScope) => void,
    private readonly delayMs = 250,
  ) {}

  add(scope: InvalidationScope): void {
    this.pending = this.pending ? mergeScopes(this.pending, scope) : scope;
    if (this.timer !== undefined) return;
    this.timer = setTimeout(() => {
      const merged = this.pending;
      this.pending = undefined;
      this.timer = undefined;
      if (merged) this.flush(merged);
    }, this.delayMs);
  }

  dispose(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
    this.pending = undefined;
  }
}
