import { describe, expect, it } from "vitest";
import { canLoadMore, importFormat, localeChoices, nextLimit, ownAppGroups, packageFromInput, setupFields } from "../src/lib/add-app";

describe("add-app dialog", () => {
  it("asks for 10, 50 and then 200 results while the pages come back full", () => {
    expect([nextLimit(10), nextLimit(50), nextLimit(200)]).toEqual([50, 200, null]);
    expect([canLoadMore(10, 10), canLoadMore(9, 10), canLoadMore(200, 200)]).toEqual([true, false, false]);
  });

  it.each([
    ["https://play.google.com/store/apps/details?id=com.example.app&hl=de", "com.example.app", null],
    ["  com.example_2.app ", "com.example_2.app", null],
    ["https://play.google.com/store/apps/details?hl=en&id=com%2Eexample%2Eapp", "com.example.app", null],
    ["example", "example", "Use the id from the app's Play Store link, like com.example.app."],
    ["com.2example", "com.2example", "Use the id from the app's Play Store link, like com.example.app."],
  ])("package from %j", (text, packageName, error) => {
    expect(packageFromInput(text)).toEqual({ packageName, error });
  });

  it("sends only the options that were chosen", () => {
    expect(setupFields({ mainLocale: "", brief: "   ", ai: "" })).toEqual({});
    expect(setupFields({ mainLocale: "de-DE", brief: ` ${"x".repeat(4100)} `, ai: "codex" }))
      .toEqual({ mainLocale: "de-DE", brief: "x".repeat(4000), ai: "codex" });
  });

  it("offers the chosen markets' languages first, then en-US, then every other once", () => {
    const markets = [
      { country: "us", listingLocales: ["en-US", "es-MX"] },
      { country: "ch", listingLocales: ["de-DE", "fr-FR"] },
      { country: "jp", listingLocales: ["ja"] },
    ];
    expect(localeChoices(markets, ["ch"])).toEqual(["de-DE", "fr-FR", "en-US", "es-MX", "ja"]);
  });

  it("groups the own apps matching the name or bundle id by account", () => {
    const apps = [
      { id: "1", accountId: "b", name: "Tide Timer", bundleId: "com.x.tide" },
      { id: "2", accountId: "a", name: "Other", bundleId: "com.x.TIDEPRO" },
      { id: "3", accountId: "a", name: "Unrelated", bundleId: "com.y" },
    ];
    expect(ownAppGroups(apps, "tide", [{ id: "a", label: "Studio" }, { id: "b", label: null }]).map((g) => [g.label, g.apps.map((x) => x.id)]))
      .toEqual([["Studio", ["2"]], ["Developer account", ["1"]]]);
  });

  it.each([["Astro keywords.csv", "astro"], ["ASTRO.csv", "astro"], ["keywords.csv", "csv"]])("%s is read as %s", (name, format) => {
    expect(importFormat(name)).toBe(format);
  });
});
