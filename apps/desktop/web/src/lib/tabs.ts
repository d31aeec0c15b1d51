// The per-app tabs, their labels and shortcut digits, and which kinds of app have them.

export const TABS = [
  { view: "overview", label: "Overview", key: "0" },
  { view: "rankings", label: "Rankings", key: "1" },
  { view: "audit", label: "Audit", key: "2" },
  { view: "keywords", label: "Keywords", key: "3" },
  { view: "studio", label: "Studio", key: "4" },
  { view: "screenshots", label: "Screenshots", key: "5" },
  { view: "pricing", label: "Pricing", key: "6" },
  { view: "promote", label: "Promote", key: null },
  { view: "analytics", label: "Analytics", key: "7" },
  { view: "reviews", label: "Reviews", key: "8" },
  { view: "appSettings", label: "App settings", key: "9" },
] as const;

export type TabView = (typeof TABS)[number]["view"];

const BY_KIND: Record<string, readonly string[]> = {
  competitor: ["overview", "rankings", "audit", "keywords", "studio", "appSettings"],
  brainstorm: ["rankings", "keywords", "appSettings"],
};

export function tabsFor(kind: string | null | undefined) {
  const allowed = BY_KIND[kind ?? "mine"];
  return allowed ? TABS.filter((t) => allowed.includes(t.view)) : [...TABS];
}

export function isTabView(view: string): boolean {
  return TABS.some((t) => t.view === view);
}

// The tab shown for a requested view: the view itself when the kind has it, else the overview,
// else the first tab the kind has.
export function validTab(view: string, kind: string | null | undefined): string {
  const tabs = tabsFor(kind);
  if (tabs.some((t) => t.view === view)) return view;
  if (tabs.some((t) => t.view === "overview")) return "overview";
  return tabs[0]?.view ?? "rankings";
}
