// The keywords tab's lists: the columns and sorts of the By keyword view, the lines, filters,
// sorts and CSV of the Every market view, its saved filters, and pasting lines into the add bar.
import { isSearched, VERDICTS, type Board, type BoardCell, type BoardRow } from "./board";

export type SortDir = "asc" | "desc";

// Pasted lines become a comma-separated list appended to what was typed.
export function pasteLines(current: string, pasted: string): string | null {
  if (!/[\r\n]/.test(pasted)) return null;
  const lines = pasted.split(/\r?\n|\r/).map((l) => l.trim()).filter((l) => l !== "");
  const before = current.trim().replace(/,\s*$/, "");
  return [before, ...lines].filter((p) => p !== "").join(", ");
}

// ---- By keyword view

export const KEYWORD_COLUMNS = [
  "keyword", "verdict", "top10", "searched", "bestRank", "volume", "difficulty", "popularity", "reviews", "markets", "added", "source",
] as const;
export type KeywordColumn = (typeof KEYWORD_COLUMNS)[number];

const ASCENDING_FIRST: readonly KeywordColumn[] = ["keyword", "bestRank", "verdict", "source"];

export function firstDirection(column: KeywordColumn): SortDir {
  return ASCENDING_FIRST.includes(column) ? "asc" : "desc";
}

// Clicking a header: the same column reverses, a new one starts in its own direction.
export function nextSort(current: { column: KeywordColumn; dir: SortDir } | null, column: KeywordColumn) {
  if (current?.column === column) return { column, dir: current.dir === "asc" ? "desc" : "asc" } as const;
  return { column, dir: firstDirection(column) } as const;
}

const verdictOrder = (id: string | undefined) => {
  const at = VERDICTS.findIndex((v) => v.id === id);
  return at < 0 ? VERDICTS.length : at;
};

export function searchedIn(row: BoardRow, countries: readonly string[]): number {
  return countries.filter((c) => isSearched(row.cells?.[c])).length;
}

function keywordValue(row: BoardRow, column: KeywordColumn, countries: readonly string[]): string | number | null {
  const s = row.summary ?? {};
  switch (column) {
    case "keyword": return row.label;
    case "verdict": return verdictOrder(s.verdict);
    case "top10": return s.top10 ?? null;
    case "searched": return searchedIn(row, countries);
    case "bestRank": return s.bestRank ?? null;
    case "volume": return s.avgVolume ?? null;
    case "difficulty": return s.avgDifficulty ?? null;
    case "popularity": return s.avgPopularity ?? null;
    case "reviews": return s.reviewsMedian ?? null;
    case "markets": return s.markets ?? null;
    case "added": return s.addedAt ?? null;
    case "source": return row.source ?? null;
  }
}

function compareValues(a: string | number | null, b: string | number | null, dir: SortDir): number {
  if (a === null || b === null) return a === b ? 0 : a === null ? 1 : -1;
  const c = typeof a === "number" && typeof b === "number" ? a - b : String(a).localeCompare(String(b));
  return dir === "asc" ? c : -c;
}

export function sortKeywords(rows: readonly BoardRow[], column: KeywordColumn, dir: SortDir, countries: readonly string[]): BoardRow[] {
  return [...rows].sort((a, b) => compareValues(keywordValue(a, column, countries), keywordValue(b, column, countries), dir));
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

export function addedText(when: string | null | undefined, now = new Date()): string {
  if (!when) return "–";
  const d = new Date(when);
  if (Number.isNaN(d.getTime())) return "–";
  const day = `${MONTHS[d.getUTCMonth()]} ${d.getUTCDate()}`;
  return d.getUTCFullYear() === now.getUTCFullYear() ? day : `${day}, ${d.getUTCFullYear()}`;
}

// Markets where a row's phrase is also another keyword's phrase.
export function duplicateMarkets(row: BoardRow, rows: readonly BoardRow[], countries: readonly string[]): string[] {
  return countries.filter((c) => {
    const phrase = row.cells?.[c]?.phrase;
    return phrase !== undefined && phrase !== "" &&
      rows.some((o) => o.keywordId !== row.keywordId && o.cells?.[c]?.phrase === phrase);
  });
}

// ---- Every market view

export interface MarketLine {
  keywordId: string;
  label: string;
  country: string;
  marketName: string;
  phrase: string;
  rank: number | null;
  volume: number | null;
  difficulty: number | null;
  popularity: number | null;
  verdict: string;
  cell: BoardCell | undefined;
}

export function marketLines(board: Board): MarketLine[] {
  const markets = board.markets ?? [];
  return (board.sections ?? []).filter((s) => s.id !== "hidden").flatMap((s) => s.rows).flatMap((row) =>
    markets.map((m) => {
      const cell = row.cells?.[m.country];
      return {
        keywordId: row.keywordId,
        label: row.label,
        country: m.country,
        marketName: m.name,
        phrase: cell?.phrase ?? row.label,
        rank: cell?.checked ? cell.rank ?? null : null,
        volume: cell?.estimate?.volume ?? null,
        difficulty: cell?.estimate?.difficulty ?? null,
        popularity: cell?.popularity?.score ?? null,
        verdict: cell?.checked ? cell.verdict ?? "unknown" : "unchecked",
        cell,
      };
    }));
}

export const RANK_FILTERS = { any: "Any rank", top10: "Top 10", ranked: "Ranked", unranked: "Not ranked" } as const;
export type RankFilter = keyof typeof RANK_FILTERS;

export interface LineFilter {
  market: string;
  text: string;
  ranked: RankFilter;
}

export function filterLines(lines: readonly MarketLine[], f: LineFilter): MarketLine[] {
  const q = f.text.trim().toLowerCase();
  return lines.filter((l) =>
    (f.market === "" || l.country === f.market) &&
    (q === "" || l.label.toLowerCase().includes(q) || l.phrase.toLowerCase().includes(q)) &&
    (f.ranked === "any" || (f.ranked === "top10" ? l.rank !== null && l.rank <= 10
      : f.ranked === "ranked" ? l.rank !== null : l.rank === null)));
}

export const LINE_COLUMNS = ["keyword", "market", "phrase", "rank", "volume", "difficulty", "popularity", "verdict"] as const;
export type LineColumn = (typeof LINE_COLUMNS)[number];

export function lineFirstDirection(column: LineColumn): SortDir {
  return column === "volume" || column === "difficulty" || column === "popularity" ? "desc" : "asc";
}

function lineValue(l: MarketLine, column: LineColumn): string | number | null {
  switch (column) {
    case "keyword": return l.label;
    case "market": return l.marketName;
    case "phrase": return l.phrase;
    case "verdict": return verdictOrder(l.verdict);
    default: return l[column];
  }
}

// Missing values last in either direction, then volume (high first), rank and label.
export function sortLines(lines: readonly MarketLine[], column: LineColumn, dir: SortDir): MarketLine[] {
  return [...lines].sort((a, b) =>
    compareValues(lineValue(a, column), lineValue(b, column), dir) ||
    compareValues(a.volume, b.volume, "desc") ||
    compareValues(a.rank, b.rank, "asc") ||
    a.label.localeCompare(b.label));
}

function csvField(value: string | number | null): string {
  const text = value === null ? "" : String(value);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function linesCsv(lines: readonly MarketLine[]): string {
  const head = ["Keyword", "Market", "Phrase searched", "Rank", "Est. volume", "Difficulty", "Popularity", "Verdict"];
  const body = lines.map((l) => [l.label, l.country.toUpperCase(), l.phrase, l.rank, l.volume, l.difficulty, l.popularity,
    VERDICTS.find((v) => v.id === l.verdict)?.label ?? l.verdict]);
  return [head, ...body].map((r) => r.map(csvField).join(",")).join("\n");
}

// ---- saved filters

export const SAVED_FILTERS_KEY = "vorlaquin.keywordListFilters";

export interface SavedFilter {
  name: string;
  filter: LineFilter;
}

export function readSavedFilters(saved: string | null): SavedFilter[] {
  let list: unknown;
  try {
    list = JSON.parse(saved ?? "[]");
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  return list.flatMap((e) => {
    const f = e?.filter;
    if (typeof e?.name !== "string" || !f || typeof f.ranked !== "string" || !Object.hasOwn(RANK_FILTERS, f.ranked)) return [];
    return [{ name: e.name, filter: { market: typeof f.market === "string" ? f.market : "", text: typeof f.text === "string" ? f.text : "", ranked: f.ranked } }];
  });
}

// ---- the rankings table: lines grouped by keyword or by market, one verdict, one sort

export const TABLE_SORTS = {
  board: "Board order", rank: "Best rank first", volume: "Highest volume first", easy: "Easiest first", verdict: "By verdict",
} as const;
export type TableSort = keyof typeof TABLE_SORTS;

export function tableLines(lines: readonly MarketLine[], group: "keyword" | "market", verdict: string, sort: TableSort, marketOrder: readonly string[]): MarketLine[] {
  let out = lines.filter((l) => verdict === "" || l.verdict === verdict);
  if (sort === "rank") out = sortLines(out, "rank", "asc");
  else if (sort === "volume") out = sortLines(out, "volume", "desc");
  else if (sort === "easy") out = sortLines(out, "difficulty", "asc");
  else if (sort === "verdict") out = sortLines(out, "verdict", "asc");
  if (group === "market") {
    const at = (c: string) => marketOrder.indexOf(c);
    out = [...out].sort((a, b) => at(a.country) - at(b.country));
  }
  return out;
}
