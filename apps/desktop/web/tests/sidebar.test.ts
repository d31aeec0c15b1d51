import { describe, expect, it } from "vitest";
import { sidebarGroups, updateButton, type SidebarProject, type UpdateStatus } from "../src/lib/sidebar";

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

describe("update button", () => {
  it.each<[UpdateStatus, string, string, string, boolean, string | null]>([
    [{ state: "available", latest: "1.4.0", notes: null }, "Update available", "Version 1.4.0 is ready to download.", "Update available: version 1.4.0", true, "install"],
    [{ state: "available", notes: "Faster checks" }, "Update available", "Faster checks", "Update available: version ?", true, "install"],
    [{ state: "downloading", progress: 41.6 }, "Downloading 42%", "Downloading the update", "Downloading update 42%", true, "settings"],
    [{ state: "ready" }, "Restart to update", "Restart Vorlaquin to finish updating.", "Restart to update", true, "settings"],
    [{ state: "checking" }, "Checking for updates…", "Checking for updates", "Checking for updates", false, null],
    [{ state: "error", error: null }, "Update check failed", "The update check failed.", "Update check failed, try again", false, "check"],
    [{ state: "idle", current: "0.10.0" }, "Version 0.10.0", "Check for updates", "Version 0.10.0, check for updates", false, "check"],
  ])("%j", (status, label, title, aria, highlighted, click) => {
    expect(updateButton(status)).toEqual({ label, title, aria, highlighted, click });
  });
});
