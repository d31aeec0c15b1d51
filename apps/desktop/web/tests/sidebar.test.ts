import { describe, expect, it } from "vitest";
import { sidebarGroups, type SidebarProject } from "../src/lib/sidebar";

function sidebarApps(n: number): SidebarProject[] {
  const list: SidebarProject[] = [
    { id: "a1", store: "apple", name: "Tide Timer", order: 1, pairedWith: "g1" },
    { id: "g1", store: "google", name: "Tide Timer Android", order: 0 },
  ];
  for (let i = list.length; i < n; i++) list.push({ id: `x${i}`, store: i % 2 ? "google" : "apple", name: `Other ${i}`, order: i });
  return list;
}

describe("sidebar app list", () => {
  it("with 8 apps there is no filter; with 9 there is", () => {
    expect(sidebarGroups(sidebarApps(8), "zzz").filtered).toBe(false);
    expect(sidebarGroups(sidebarApps(8), "zzz").apple.length).toBe(3);
    expect(sidebarGroups(sidebarApps(9), "zzz").filtered).toBe(true);
  });

  it("a linked pair stays when either version's name matches, and leaves the store groups", () => {
    const groups = sidebarGroups(sidebarApps(9), "android");
    expect(groups.pairs.map((p) => [p.apple.id, p.google.id])).toEqual([["a1", "g1"]]);
    expect(groups.apple).toEqual([]);
    expect(groups.google).toEqual([]);
    expect(sidebarGroups(sidebarApps(9), "").google.map((p) => p.id)).toEqual(["x3", "x5", "x7"]);
  });
});
