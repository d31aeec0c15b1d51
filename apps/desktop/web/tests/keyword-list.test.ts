import { describe, expect, it } from "vitest";
import type { Board, BoardRow } from "../src/lib/board";
import {
  addedText, duplicateMarkets, filterLines, linesCsv, marketLines, nextSort, pasteLines, readSavedFilters, sortKeywords,
  sortLines, tableLines, type LineFilter, type MarketLine,
} from "../src/lib/keyword-list";

const kwRow = (keywordId: string, summary: BoardRow["summary"], cells: BoardRow["cells"] = {}): BoardRow =>
  ({ keywordId, label: keywordId, summary, cells });

describe("the add bar's paste", () => {
  it.each([
    ["", "a\nb\nc", "a, b, c"],
    ["x,", "a\r\n\r\nb\n", "x, a, b"],
    ["x", "no line break", null],
  ])("%j plus pasted %j", (current, pasted, result) => {
    expect(pasteLines(current, pasted)).toBe(result);
  });
});

describe("By keyword view", () => {
  const rows = [
    kwRow("b", { bestRank: null, avgVolume: 40, verdict: "drop" }),
    kwRow("a", { bestRank: 3, avgVolume: null, verdict: "winning" }),
    kwRow("c", { bestRank: 12, avgVolume: 10, verdict: "opportunity" }),
  ];
  const order = (column: Parameters<typeof sortKeywords>[1], dir: "asc" | "desc") =>
    sortKeywords(rows, column, dir, []).map((r) => r.keywordId);

  it.each([
    ["keyword", "asc", ["a", "b", "c"]],
    ["bestRank", "asc", ["a", "c", "b"]],
    ["bestRank", "desc", ["c", "a", "b"]],
    ["volume", "desc", ["b", "c", "a"]],
    ["verdict", "asc", ["a", "c", "b"]],
  ] as const)("sorted by %s %s", (column, dir, ids) => {
    expect(order(column, dir)).toEqual(ids);
  });

  it.each([
    [null, "keyword", "asc"], [null, "volume", "desc"], [null, "bestRank", "asc"],
    [{ column: "volume", dir: "desc" }, "volume", "asc"], [{ column: "volume", dir: "asc" }, "source", "asc"],
  ] as const)("after %j a click on %s sorts %s", (current, column, dir) => {
    expect(nextSort(current, column)).toEqual({ column, dir });
  });

  it.each([
    ["2026-03-04T10:00:00Z", "Mar 4"],
    ["2025-12-31T10:00:00Z", "Dec 31, 2025"],
    [undefined, "–"],
  ])("added %s reads %s", (when, text) => {
    expect(addedText(when, new Date("2026-06-01T00:00:00Z"))).toBe(text);
  });

  it("names the markets where another keyword searches the same phrase", () => {
    const a = kwRow("a", {}, { us: { phrase: "sleep" }, de: { phrase: "schlaf" }, fr: { phrase: "" } });
    const b = kwRow("b", {}, { us: { phrase: "sleep" }, de: { phrase: "ruhe" }, fr: { phrase: "" } });
    expect(duplicateMarkets(a, [a, b], ["us", "de", "fr"])).toEqual(["us"]);
  });
});

describe("Every market view", () => {
  const board: Board = {
    markets: [{ country: "us", name: "United States" }, { country: "de", name: "Germany" }],
    sections: [
      { id: "listing", rows: [{ keywordId: "1", label: "sleep", cells: {
        us: { checked: true, rank: 4, phrase: "sleep", estimate: { volume: 50 }, popularity: { score: 30 } },
        de: { checked: true, rank: null, phrase: "schlaf, \"tief\"", estimate: { volume: 20 } },
      } }] },
      { id: "idea", rows: [{ keywordId: "2", label: "rain", cells: { us: { checked: true, rank: 9, phrase: "rain", estimate: { volume: 50 }, popularity: { score: 60 } } } }] },
      { id: "hidden", rows: [{ keywordId: "3", label: "hidden", cells: { us: { checked: true, rank: 1 } } }] },
    ],
  };
  const lines = marketLines(board);
  const keys = (list: typeof lines) => list.map((l) => `${l.label}/${l.country}`);

  it("lists each keyword outside Hidden once per market", () => {
    expect(keys(lines)).toEqual(["sleep/us", "sleep/de", "rain/us", "rain/de"]);
  });

  it.each<[Partial<LineFilter>, string[]]>([
    [{ market: "de" }, ["sleep/de", "rain/de"]],
    [{ text: "SCHLAF" }, ["sleep/de"]],
    [{ ranked: "top10" }, ["sleep/us", "rain/us"]],
    [{ ranked: "unranked" }, ["sleep/de", "rain/de"]],
  ])("filtered by %j", (filter, expected) => {
    expect(keys(filterLines(lines, { market: "", text: "", ranked: "any", ...filter }))).toEqual(expected);
  });

  it.each([["desc", ["rain/us", "sleep/us"]], ["asc", ["sleep/us", "rain/us"]]] as const)(
    "sorting by popularity %s puts lines without it last", (dir, first) => {
      const sorted = keys(sortLines(lines, "popularity", dir));
      expect(sorted.slice(0, 2)).toEqual(first);
      expect(sorted.slice(2)).toEqual(["sleep/de", "rain/de"]);
    });

  it("copies lines as CSV with quoted fields", () => {
    expect(linesCsv(lines.slice(0, 2)).split("\n")).toEqual([
      "Keyword,Market,Phrase searched,Rank,Est. volume,Difficulty,Popularity,Verdict",
      "sleep,US,sleep,4,50,,30,Unknown",
      "sleep,DE,\"schlaf, \"\"tief\"\"\",,20,,,Unknown",
    ]);
  });

  it("keeps only saved filters with a name and a known rank filter", () => {
    const saved = JSON.stringify([
      { name: "Top DE", filter: { market: "de", text: "", ranked: "top10" } },
      { name: "Odd", filter: { market: "", text: "", ranked: "best" } },
      { name: "Proto", filter: { market: "", text: "", ranked: "toString" } },
      { filter: { market: "", text: "", ranked: "any" } },
    ]);
    expect(readSavedFilters(saved)).toEqual([{ name: "Top DE", filter: { market: "de", text: "", ranked: "top10" } }]);
    expect(readSavedFilters("{broken")).toEqual([]);
  });
});

describe("rankings table", () => {
  const line = (label: string, country: string, rank: number | null, volume: number | null, verdict: string): MarketLine =>
    ({ keywordId: label, label, country, marketName: country, phrase: label, rank, volume, difficulty: null, popularity: null, verdict, cell: undefined });
  const lines = [line("a", "us", 5, 10, "climb"), line("a", "de", null, 30, "tough"), line("b", "us", 1, 20, "winning"), line("b", "de", 9, null, "climb")];
  const keys = (list: MarketLine[]) => list.map((l) => `${l.label}/${l.country}`);

  it.each([
    ["keyword", "", "board", ["a/us", "a/de", "b/us", "b/de"]],
    ["market", "", "board", ["a/us", "b/us", "a/de", "b/de"]],
    ["keyword", "climb", "board", ["a/us", "b/de"]],
    ["keyword", "", "rank", ["b/us", "a/us", "b/de", "a/de"]],
    ["market", "", "volume", ["b/us", "a/us", "a/de", "b/de"]],
    ["keyword", "", "verdict", ["b/us", "a/us", "b/de", "a/de"]],
  ] as const)("grouped by %s, verdict %j, sorted %s", (group, verdict, sort, expected) => {
    expect(keys(tableLines(lines, group, verdict, sort, ["us", "de"]))).toEqual(expected);
  });
});
