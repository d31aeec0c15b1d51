import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invalidateScope } from "../src/lib/queries";
import { ScopeCoalescer, matchesScope, scopeOfAction, scopeOfStateChanged, type InvalidationScope } from "../src/lib/scope";

const scopeKeys: Record<string, unknown[]> = {
  board7: ["board", "7"],
  board8: ["board", "8"],
  audit7: ["audit", "7"],
  alerts: ["alerts"],
  calibration: ["calibration"],
  snapshot: ["snapshot"],
  dashboard: ["dashboard"],
  actions: ["actions", "all"],
  markets: ["markets", "apple"],
  search: ["search", "apple", "us", "jobs", 50],
  ai: ["ai"],
};

function scopeHits(scope: InvalidationScope): string[] {
  return Object.entries(scopeKeys)
    .filter(([, key]) => matchesScope(key, scope))
    .map(([name]) => name)
    .sort();
}

describe("invalidation scopes", () => {
  it.each([
    ["state://changed for project 7", scopeOfStateChanged({ projectIds: ["7"] }),
      ["actions", "alerts", "audit7", "board7", "calibration", "dashboard", "snapshot"]],
    ["folder.create", scopeOfAction({ type: "folder.create", name: "x" }), ["actions", "dashboard", "snapshot"]],
    ["keyword.add for project 5", scopeOfAction({ type: "keyword.add", projectId: "5" }),
      ["actions", "alerts", "calibration", "dashboard", "snapshot"]],
    ["keyword.add for project 7", scopeOfAction({ type: "keyword.add", projectId: "7" }),
      ["actions", "alerts", "audit7", "board7", "calibration", "dashboard", "snapshot"]],
    ["state://changed without projects", scopeOfStateChanged({ projectIds: [] }),
      ["actions", "ai", "alerts", "audit7", "board7", "board8", "calibration", "dashboard", "snapshot"]],
    ["ai.save", scopeOfAction({ type: "ai.save" }), ["actions", "ai", "dashboard", "snapshot"]],
    ["unknown head", scopeOfAction({ type: "mystery.thing" }),
      ["actions", "ai", "alerts", "audit7", "board7", "board8", "calibration", "dashboard", "snapshot"]],
  ])("%s refreshes exactly its families", (_name, scope, expected) => {
    expect(scopeHits(scope)).toEqual(expected);
  });

  it("a project action without projectId refreshes the console apps of that project", () => {
    expect(scopeOfAction({ type: "project.rename", id: "3" })).toEqual({ projects: ["3"], families: ["consoleApps"] });
    expect(scopeOfAction({ type: "project.add" })).toEqual({ projects: [], families: ["consoleApps"] });
  });
});

describe("engine event coalescing", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("three events within 100 ms give one refresh 250 ms after the first, covering everything", async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 5_000 } } });
    const fetched: string[] = [];
    for (const key of Object.values(scopeKeys)) {
      await client.prefetchQuery({ queryKey: key, queryFn: () => "v" });
      client.getQueryCache().find({ queryKey: key })?.setOptions({
        queryKey: key,
        queryFn: () => {
          fetched.push(JSON.stringify(key));
          return "v";
        },
      });
    }
    const flushes: InvalidationScope[] = [];
    const coalescer = new ScopeCoalescer((scope) => {
      flushes.push(scope);
      void invalidateScope(client, scope, false);
    });
    coalescer.add(scopeOfStateChanged({ projectIds: ["1"] }));
    vi.advanceTimersByTime(50);
    coalescer.add(scopeOfStateChanged({ projectIds: ["2"] }));
    vi.advanceTimersByTime(50);
    coalescer.add(scopeOfStateChanged({}));
    vi.advanceTimersByTime(149);
    expect(flushes).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(flushes).toEqual([{ projects: "all", families: ["alerts", "listingChanges", "calibration"] }]);
    vi.advanceTimersByTime(1_000);
    expect(flushes).toHaveLength(1);
    const stale = client.getQueryCache().getAll().filter((q) => q.isStale()).map((q) => q.queryKey[0]);
    expect(stale.sort()).toEqual(["actions", "ai", "alerts", "audit", "board", "board", "calibration", "dashboard", "snapshot"]);
  });
});
