import { describe, expect, it } from "vitest";
import {
  checkEstimateText, competitionOf, demandOf, marketGlance, metricLevel, quickPicks, readMetrics, toggleMetric,
  competitionOfMedian, coverageLines, moveInGrid, verdictOf, volatilityOf, type Board, type BoardCell, type BoardRow, type Metric,
} from "../src/lib/board";

describe("cell rules", () => {
  it.each([
    ["difficulty", 34, "good"], ["difficulty", 35, "warn"], ["difficulty", 64, "warn"], ["difficulty", 65, "bad"],
    ["volume", 30, "good"], ["volume", 29, "warn"], ["volume", 15, "warn"], ["volume", 14, "bad"],
    ["popularity", null, "none"],
  ] as const)("%s %s is %s", (metric, value, tone) => {
    expect(metricLevel(metric, value)).toBe(tone);
  });

  it.each<[string, BoardCell, number | null]>([
    ["its own demand", { demand: 0, estimate: { volume: 40 } }, 0],
    ["popularity when demand comes from it", { demandSource: "popularity", popularity: { score: 22 }, estimate: { volume: 40 } }, 22],
    ["the estimate without a reading", { demandSource: "popularity", popularity: null, estimate: { volume: 40 } }, 40],
    ["nothing", {}, null],
  ])("demand is %s", (_name, cell, demand) => {
    expect(demandOf(cell)).toBe(demand);
  });

  it.each<[BoardCell | undefined, string, string]>([
    [undefined, "Unchecked", "none"],
    [{ checked: false, verdict: "winning" }, "Unchecked", "none"],
    [{ checked: true, verdict: "opportunity" }, "Opportunity", "warn"],
    [{ checked: true, verdict: "made-up" }, "Unknown", "none"],
  ])("verdict of %j", (cell, label, tone) => {
    expect(verdictOf(cell)).toMatchObject({ label, tone });
  });

  it.each<[number[], string | null, number | null]>([
    [[900_000, 60_000, 50_000, 1, 2, 999_999], "Giants", 50_000],
    [[5_001, 10, 5_000], "Mid", 5_000],
    [[500, 10], "Small", 500],
    [[499], "Thin", 499],
    [[], null, null],
  ])("competition of %j", (counts, label, median) => {
    const c = competitionOf(counts);
    expect(c?.label ?? null).toBe(label);
    expect(c?.median ?? null).toBe(median);
  });

  it("explains the competition with grouped numbers", () => {
    expect(competitionOf([60_000, 70_000, 80_000])?.help).toBe(
      "Median rating count of the top 5 results: 70,000. Giants: established apps with huge rating counts hold the top. Giants 50,000+, Mid 5,000+, Small 500+, Thin below.");
  });
});

describe("markets at a glance", () => {
  const row = (keywordId: string, cells: Record<string, BoardCell>): BoardRow => ({ keywordId, label: keywordId, cells });
  const history = (rank7DaysBefore: number | null) => [{ day: "2026-01-01", rank: rank7DaysBefore }, { day: "2026-01-08", rank: 2 }];
  const board: Board = {
    markets: [{ country: "us", name: "United States" }, { country: "de", name: "Germany" }],
    sections: [
      { id: "listing", rows: [row("a", { us: { checked: true, rank: 2, history: history(40) }, de: { checked: true, rank: null } })] },
      { id: "idea", rows: [
        row("b", { us: { checked: true, rank: 8, demand: 50, history: history(9) } }),
        row("c", { us: { checked: true, rank: 20, demand: 5 } }),
        row("d", { us: { checked: true, rank: 50, demand: 90 } }),
      ] },
      { id: "hidden", rows: [row("h", { us: { checked: true, rank: 1 }, de: { checked: true, rank: 1 } })] },
    ],
  };
  const [us, de] = marketGlance(board);

  it("counts the top 10 outside the hidden section, by rank", () => {
    expect(us.top10.map((r) => r.keywordId)).toEqual(["a", "b"]);
    expect([us.total, us.percent, us.tone, us.split]).toEqual([4, 50, "good", "1 listing · 1 ideas"]);
  });

  it("compares with the ranks a week before the last history day", () => {
    expect(us.trend).toBe(1);
    expect(de.trend).toBeNull();
  });

  it("picks the searched row with the most demand per rank to climb next", () => {
    expect(us.climb?.keywordId).toBe("b");
  });

  it("says so when nothing ranks and no phrase is checked", () => {
    expect([de.total, de.tone, de.climb, de.climbText, de.split]).toEqual([1, "bad", null, "Nothing ranked here yet", null]);
    const empty = marketGlance({ markets: [{ country: "fr", name: "France" }], sections: [] })[0];
    expect([empty.total, empty.tone]).toEqual([0, "bad"]);
  });
});

describe("grid choices", () => {
  const markets = ["us", "gb", "de", "fr", "jp", "br", "it"].map((country, i) => ({ country, name: country, potential: 10 - i }));

  it("keeps the main market in every quick pick and offers only picks smaller than the market count", () => {
    expect(quickPicks(markets, "it")).toEqual([
      { label: "Top 5 by potential", countries: ["us", "gb", "de", "fr", "it"] },
      { label: "All 7", countries: ["us", "gb", "de", "fr", "jp", "br", "it"] },
    ]);
    expect(quickPicks(markets, "gb")[0].countries).toEqual(["us", "gb", "de", "fr", "jp"]);
  });

  it.each([
    [null, ["rank", "difficulty", "volume", "popularity"]],
    ["[]", ["rank", "difficulty", "volume", "popularity"]],
    ["not json", ["rank", "difficulty", "volume", "popularity"]],
    ['["volume","rank","shiny"]', ["rank", "volume"]],
  ])("saved metrics %s read as %j", (saved, metrics) => {
    expect(readMetrics(saved)).toEqual(metrics);
  });

  it.each<[Metric[], Metric, Metric[]]>([
    [["rank", "volume"], "volume", ["rank"]],
    [["volume"], "volume", ["volume"]],
    [["volume"], "rank", ["rank", "volume"]],
  ])("toggling in %j the metric %s gives %j", (shown, metric, after) => {
    expect(toggleMetric(shown, metric)).toEqual(after);
  });

  it.each([
    [1, 4, "1 store request, about 4 s"],
    [12, 0.2, "12 store requests, about 1 s"],
    [1500, 150, "1,500 store requests, about 3 min"],
  ])("%i requests over %s s read %s", (requests, seconds, text) => {
    expect(checkEstimateText(requests, seconds)).toBe(text);
  });
});

describe("detail popover texts", () => {
  it.each([
    [null, "Not enough checks yet", false],
    [19.6, "20/100 · shifts a little", false],
    [12, "12/100 · calm", false],
    [50, "50/100 · moves a lot", true],
  ])("volatility %s reads %s", (value, text, high) => {
    const v = volatilityOf(value);
    expect([v.text, v.high]).toEqual([text, high]);
    expect(v.title.endsWith("drop alerts need twice the usual move.")).toBe(high);
  });

  it("labels the competition from the measured median", () => {
    expect(competitionOfMedian(5_000)?.label).toBe("Mid");
    expect(competitionOfMedian(null)).toBeNull();
  });
});

describe("grid keyboard and coverage note", () => {
  it.each([
    [{ row: 0, col: 0 }, "ArrowUp", false, { row: 0, col: 0 }],
    [{ row: 2, col: 1 }, "ArrowRight", false, { row: 2, col: 2 }],
    [{ row: 2, col: 3 }, "ArrowRight", false, { row: 2, col: 3 }],
    [{ row: 2, col: 2 }, "Home", false, { row: 2, col: 0 }],
    [{ row: 2, col: 2 }, "End", true, { row: 9, col: 3 }],
    [{ row: 2, col: 2 }, "PageDown", false, { row: 7, col: 2 }],
    [{ row: 8, col: 2 }, "PageDown", false, { row: 9, col: 2 }],
    [{ row: 3, col: 2 }, "PageUp", false, { row: 0, col: 2 }],
    [{ row: 3, col: 2 }, "x", false, null],
  ])("from %j, %s (mod %s)", (at, key, mod, to) => {
    expect(moveInGrid(at, key, 10, 4, mod)).toEqual(to);
  });

  it("counts the keywords a listing change covers and uncovers", () => {
    expect(coverageLines({
      nowCovered: [{ keywordId: "1", label: "sleep", markets: ["us", "gb"] }],
      noLongerCovered: [{ keywordId: "2", label: "rain", markets: ["de"] }, { keywordId: "3", label: "noise", markets: ["fr"] }],
    })).toEqual([
      { text: "1 keyword is now covered", items: ["sleep (US, GB)"] },
      { text: "2 keywords are no longer covered", items: ["rain (DE)", "noise (FR)"] },
    ]);
  });
});
