// The page's global store: navigation and dialog state, with the layout fields saved across runs.
import { createStore } from "zustand/vanilla";
import { useStore } from "zustand";
import type { Store } from "./format";

export const VIEWS = [
  "overview", "rankings", "audit", "keywords", "studio", "screenshots", "pricing", "promote",
  "analytics", "reviews", "appSettings",
  "dashboard", "actions", "insights", "projects", "alerts", "jobs", "settings",
] as const;
export const SETTINGS_TABS = [
  "general", "checks", "ai", "consoles", "popularity", "markets", "mcp", "updates", "about",
] as const;

export type View = (typeof VIEWS)[number];
export type SettingsTab = (typeof SETTINGS_TABS)[number];
export type AiFocus = null | "model" | "version";

export interface Layout {
  store: Store;
  view: View;
  settingsTab: SettingsTab;
  projectByStore: Record<Store, string | null>;
  assistantOpen: boolean;
}

export interface UiState extends Layout {
  assistantFocus: boolean;
  paletteOpen: boolean;
  feedbackOpen: boolean;
  addProjectOpen: boolean;
  assistantDraft: string;
  aiFocus: AiFocus;
  studioTab: string;
  reviewsPreset: unknown;

  setStore(store: Store): void;
  go(view: View): void;
  openSettings(tab: SettingsTab, focus?: AiFocus): void;
  selectProject(id: string, store?: Store): void;
  setAssistant(open: boolean, draft?: string): void;
  setPalette(open: boolean): void;
  setFeedback(open: boolean): void;
  setAddProject(open: boolean): void;
  openStudio(step: string): void;
  openReviews(preset: unknown): void;
  clearReviewsPreset(): void;
}

export const LAYOUT_KEY = "vorlaquin.ui";

export const DEFAULT_LAYOUT: Layout = {
  store: "apple",
  view: "rankings",
  settingsTab: "general",
  projectByStore: { apple: null, google: null },
  assistantOpen: false,
};

function projectId(value: unknown): string | null {
  return typeof value === "string" && value.length > 0 && value.length <= 200 ? value : null;
}

// The defaults overlaid with each valid field of a saved layout.
export function readLayout(text: string | null): Layout {
  const layout: Layout = { ...DEFAULT_LAYOUT, projectByStore: { ...DEFAULT_LAYOUT.projectByStore } };
  if (text === null) return layout;
  let saved: unknown;
  try {
    saved = JSON.parse(text);
  } catch {
    console.warn("Ignoring unreadable saved layout");
    return layout;
  }
  if (!saved || typeof saved !== "object") return layout;
  const s = saved as Record<string, unknown>;
  if (s.store === "apple" || s.store === "google") layout.store = s.store;
  if (typeof s.view === "string" && (VIEWS as readonly string[]).includes(s.view)) layout.view = s.view as View;
  if (typeof s.settingsTab === "string" && (SETTINGS_TABS as readonly string[]).includes(s.settingsTab)) {
    layout.settingsTab = s.settingsTab as SettingsTab;
  }
  const byStore = s.projectByStore as Record<string, unknown> | undefined;
  if (byStore && typeof byStore === "object") {
    layout.projectByStore = { apple: projectId(byStore.apple), google: projectId(byStore.google) };
  }
  if (typeof s.assistantOpen === "boolean") layout.assistantOpen = s.assistantOpen;
  return layout;
}

function loadSavedLayout(storage: Storage | undefined): Layout {
  try {
    return readLayout(storage ? storage.getItem(LAYOUT_KEY) : null);
  } catch {
    console.warn("Saved layout unavailable");
    return readLayout(null);
  }
}

function layoutText(state: UiState): string {
  return JSON.stringify({
    store: state.store,
    view: state.view,
    settingsTab: state.settingsTab,
    projectByStore: state.projectByStore,
    assistantOpen: state.assistantOpen,
  });
}

function pageStorage(): Storage | undefined {
  try {
    return typeof window !== "undefined" ? window.localStorage : undefined;
  } catch {
    return undefined;
  }
}

export function createUiStore(storage: Storage | undefined = pageStorage()) {
  const layout = loadSavedLayout(storage);
  const store = createStore<UiState>()((set, get) => ({
    ...layout,
    assistantFocus: false,
    paletteOpen: false,
    feedbackOpen: false,
    addProjectOpen: false,
    assistantDraft: "",
    aiFocus: null,
    studioTab: "listing",
    reviewsPreset: null,

    setStore: (s) => set({ store: s }),
    go: (view) => set({ view, aiFocus: null, studioTab: "listing", reviewsPreset: null }),
    openSettings: (tab, focus = null) => set({ view: "settings", settingsTab: tab, aiFocus: focus }),
    selectProject: (id, s) => {
      const which = s ?? get().store;
      set({ projectByStore: { ...get().projectByStore, [which]: id } });
    },
    setAssistant: (open, draft) =>
      set(draft === undefined
        ? { assistantOpen: open, assistantFocus: open }
        : { assistantOpen: open, assistantFocus: open, assistantDraft: draft }),
    setPalette: (open) => set({ paletteOpen: open }),
    setFeedback: (open) => set({ feedbackOpen: open }),
    setAddProject: (open) => set({ addProjectOpen: open }),
    openStudio: (step) => set({ view: "studio", studioTab: step, aiFocus: null }),
    openReviews: (preset) => set({ view: "reviews", reviewsPreset: preset, aiFocus: null }),
    clearReviewsPreset: () => set({ reviewsPreset: null }),
  }));
  let lastWritten = storage ? layoutText(store.getState()) : "";
  try {
    if (storage && storage.getItem(LAYOUT_KEY) === null) lastWritten = "";
  } catch {
    // unreadable storage: writes are tried below and logged when they fail
  }
  store.subscribe((state) => {
    if (!storage) return;
    const text = layoutText(state);
    if (text === lastWritten) return;
    try {
      storage.setItem(LAYOUT_KEY, text);
      lastWritten = text;
    } catch {
      console.warn("Couldn't save the layout; it lasts for this session");
    }
  });
  return store;
}

export const uiStore = createUiStore();

export function useUi<T>(select: (s: UiState) => T): T {
  return useStore(uiStore, select);
}
