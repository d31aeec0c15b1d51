import { describe, expect, it } from "vitest";
import { addMarkets, coverage, filterMarkets, formatCoverage, formatUsers, topMarkets, type Market } from "../src/lib/markets";

const pickerMarkets: Market[] = [
  { country: "us", name: "United States", searchLanguage: "en", potential: 90, smartphoneUsersM: 290, platformSharePct: 57 },
  { country: "de", name: "Germany", searchLanguage: "de", potential: 70, smartphoneUsersM: 65, platformSharePct: 40 },
  { country: "at", name: "Austria", searchLanguage: "de", potential: 40, smartphoneUsersM: 7, platformSharePct: 50 },
  { country: "tv", name: "Tuvalu", searchLanguage: "en", potential: 1, smartphoneUsersM: 0.01, platformSharePct: 10 },
];

describe("market picker", () => {
  it.each([
    [0.05, "<0.1M"],
    [3.5, "3.5M"],
    [165.3, "165M"],
  ])("users %s read %s", (v, text) => expect(formatUsers(v)).toBe(text));

  it("coverage is the ticked share of the estimated users", () => {
    expect(formatCoverage(coverage(pickerMarkets, []))).toBe("0%");
    expect(formatCoverage(coverage(pickerMarkets, ["tv"]))).toBe("<1%");
    expect(formatCoverage(coverage(pickerMarkets, ["us"]))).toBe("85%");
    expect(coverage([{ country: "xx", name: "X" }], ["xx"])).toBe(0);
  });

  it("filters by name, exact code or language prefix", () => {
    expect(filterMarkets(pickerMarkets, "DE").map((m) => m.country)).toEqual(["de", "at"]);
    expect(filterMarkets(pickerMarkets, "u").map((m) => m.country)).toEqual(["us", "at", "tv"]);
  });

  it("quick picks take the highest potential; adding appends in order", () => {
    expect(topMarkets(pickerMarkets, 2)).toEqual(["us", "de"]);
    expect(addMarkets(["at", "us"], ["us", "de"])).toEqual(["at", "us", "de"]);
  });
});
