import { describe, expect, it, vi } from "vitest";
import { DEFAULT_LAYOUT, LAYOUT_KEY, createUiStore, readLayout } from "../src/lib/ui-state";

function layoutStorage(initial: Record<string, string> = {}): Storage {
  const data = new Map(Object.entries(initial));
  return {
    get length() { return data.size; },
    clear: () => data.clear(),
    getItem: (k) => data.get(k) ?? null,
    key: (i) => [...data.keys()][i] ?? null,
    removeItem: (k) => void data.delete(k),
    setItem: (k, v) => void data.set(k, String(v)),
  };
}

describe("saved layout", () => {
  const saved = { store: "google", view: "keywords", settingsTab: "ai", projectByStore: { apple: "a1", google: "g1" }, assistantOpen: true };

  it.each([
    ["view team", { ...saved, view: "team" }, { ...saved, view: "rankings" }],
    ["250-character project id", { ...saved, projectByStore: { apple: "x".repeat(250), google: "g1" } },
      { ...saved, projectByStore: { apple: null, google: "g1" } }],
    ["empty project id and bad store", { ...saved, store: "amazon", projectByStore: { apple: "", google: 4 } },
      { ...saved, store: "apple", projectByStore: { apple: null, google: null } }],
    ["all valid", saved, saved],
  ])("%s keeps the valid fields", (_name, input, expected) => {
    expect(readLayout(JSON.stringify(input))).toEqual(expected);
  });

  it("unreadable JSON is logged and ignored", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(readLayout("{nope")).toEqual(DEFAULT_LAYOUT);
    expect(warn).toHaveBeenCalledWith("Ignoring unreadable saved layout");
    warn.mockRestore();
  });

  it("store changes write the five fields, and only when they changed", () => {
    const storage = layoutStorage({ [LAYOUT_KEY]: JSON.stringify(saved) });
    const setItem = vi.spyOn(storage, "setItem");
    const store = createUiStore(storage);
    store.getState().setPalette(true);
    expect(setItem).not.toHaveBeenCalled();
    store.getState().go("audit");
    expect(JSON.parse(storage.getItem(LAYOUT_KEY) as string)).toEqual({ ...saved, view: "audit" });
    expect(setItem).toHaveBeenCalledTimes(1);
  });
});
