// How the board's cells, rows and markets are presented: verdicts, metric levels, demand, the
// competition label, the markets at a glance and the remembered view settings of the grid.
import { num } from "./format";

export type Tone = "good" | "warn" | "bad" | "none";

export interface HistoryPoint {
  day: string;
  rank?: number | null;
  volume?: number | null;
  difficulty?: number | null;
  unsure?: boolean;
}

export interface BoardCell {
  checked?: boolean;
  rank?: number | null;
  prevRank?: number | null;
  phrase?: string;
  overridden?: boolean;
  verdict?: string;
  calibration?: string;
  demand?: number | null;
  demandSource?: string;
  popularity?: { score: number; source?: string } | null;
  popState?: string;
  popFloor?: number | null;
  estimate?: { volume?: number | null; difficulty?: number | null };
  history?: HistoryPoint[];
  top5Ratings?: number | null;
}

export interface RowSummary {
  verdict?: string;
  top10?: number;
  markets?: number;
  bestRank?: number | null;
  avgVolume?: number | null;
  avgDifficulty?: number | null;
  avgPopularity?: number | null;
  reviewsMedian?: number | null;
  addedAt?: string;
}

export interface BoardRow {
  keywordId: string;
  label: string;
  source?: string;
  section?: string;
  summary?: RowSummary;
  cells?: Record<string, BoardCell | undefined>;
}

export interface BoardMarket {
  country: string;
  name: string;
  potential?: number;
}

export interface Competitor {
  app: { id: string; name: string; iconUrl?: string | null; ratingCount?: number | null };
  relation: "losing_to" | "ahead_of" | "top";
  aheadCount: number;
  sharedPhrases: number;
  missingCount: number;
  avgRank?: number | null;
  gapScore?: number;
}

export interface Board {
  project?: { id: string; name: string; mainMarket?: string; store?: string };
  markets?: BoardMarket[];
  sections?: { id: string; rows: BoardRow[] }[];
  competitors?: Competitor[];
  competitorsByMarket?: Record<string, Competitor[]>;
  listingCoverage?: ListingCoverage | null;
}

// Display order, label, tone and help text of each verdict.
export const VERDICTS = [
  { id: "brand", label: "Brand", tone: "good", help: "The app's own name, with little search demand yet. Keep it: people who know the app search for it." },
  { id: "winning", label: "Winning", tone: "good", help: "You rank in the top 3." },
  { id: "climb", label: "Climb", tone: "good", help: "You rank 4–10. Push for the top 3." },
  { id: "opportunity", label: "Opportunity", tone: "warn", help: "Real demand and beatable competition." },
  { id: "consider", label: "Consider", tone: "warn", help: "Modest demand. Worth it if it fits your app." },
  { id: "tough", label: "Tough", tone: "bad", help: "Real demand, but the leading apps are much bigger." },
  { id: "replace", label: "Replace", tone: "bad", help: "Almost no demand, and it's taking space in your listing." },
  { id: "drop", label: "Drop", tone: "none", help: "Almost no demand. Hide it to keep scoring clean." },
  { id: "unknown", label: "Unknown", tone: "none", help: "Not enough data from the store to judge." },
  { id: "unchecked", label: "Unchecked", tone: "none", help: "Not checked yet. Run a check." },
] as const satisfies readonly { id: string; label: string; tone: Tone; help: string }[];

export type VerdictInfo = (typeof VERDICTS)[number];

export function verdictOf(cell: BoardCell | undefined): VerdictInfo {
  if (!cell?.checked) return VERDICTS[VERDICTS.length - 1];
  return VERDICTS.find((v) => v.id === cell.verdict) ?? VERDICTS[8];
}

export function metricLevel(metric: "difficulty" | "volume" | "popularity", value: number | null | undefined): Tone {
  if (value === null || value === undefined || Number.isNaN(value)) return "none";
  if (metric === "difficulty") return value < 35 ? "good" : value < 65 ? "warn" : "bad";
  return value >= 30 ? "good" : value >= 15 ? "warn" : "bad";
}

// The demand behind a cell's colours: the program's own figure, else the popularity reading when
// demand comes from popularity, else the estimated volume.
export function demandOf(cell: BoardCell | undefined): number | null {
  if (!cell) return null;
  if (cell.demand !== null && cell.demand !== undefined) return cell.demand;
  if (cell.demandSource === "popularity" && cell.popularity) return cell.popularity.score;
  return cell.estimate?.volume ?? null;
}

export function isSearched(cell: BoardCell | undefined): boolean {
  return cell?.checked === true && (demandOf(cell) ?? 0) >= 15;
}

export function medalOf(rankValue: number | null | undefined): "gold" | "silver" | "bronze" | null {
  return rankValue === 1 ? "gold" : rankValue === 2 ? "silver" : rankValue === 3 ? "bronze" : null;
}

// The move since the previous check: positive when the rank improved.
export function rankMove(cell: BoardCell | undefined): number | null {
  if (!cell?.checked || cell.rank == null || cell.prevRank == null) return null;
  return cell.prevRank - cell.rank;
}

const COMPETITION = [
  { from: 50_000, label: "Giants", why: "established apps with huge rating counts hold the top" },
  { from: 5_000, label: "Mid", why: "well-rated apps hold the top" },
  { from: 500, label: "Small", why: "small apps hold the top, so a new app can get in" },
  { from: 0, label: "Thin", why: "barely rated apps hold the top, the field is open" },
] as const;

// The competition of a phrase from the rating counts of its results, first result first.
export function competitionOf(ratingCounts: readonly number[]): { label: string; help: string; median: number } | null {
  const top = ratingCounts.slice(0, 5).sort((a, b) => a - b);
  if (top.length === 0) return null;
  const median = top[Math.floor(top.length / 2)];
  const level = COMPETITION.find((c) => median >= c.from) ?? COMPETITION[3];
  return {
    label: level.label,
    median,
    help: `Median rating count of the top 5 results: ${num(median)}. ${level.label}: ${level.why}. Giants 50,000+, Mid 5,000+, Small 500+, Thin below.`,
  };
}

// ---- markets at a glance

export interface MarketGlance {
  country: string;
  name: string;
  total: number;
  top10: BoardRow[];
  top10Listing: number;
  trend: number | null;
  climb: BoardRow | null;
  tone: Tone;
  percent: number;
  split: string | null;
  climbText: string | null;
}

function dayBefore(day: string, days: number): string {
  const t = Date.parse(`${day}T00:00:00Z`) - days * 86_400_000;
  return new Date(t).toISOString().slice(0, 10);
}

// The rank a row had on or before `day`, from its history; undefined when the history starts later.
function rankOnOrBefore(history: readonly HistoryPoint[], day: string): number | null | undefined {
  let found: HistoryPoint | undefined;
  for (const p of history) if (p.day <= day && (!found || p.day > found.day)) found = p;
  return found ? (found.rank ?? null) : undefined;
}

const inTop10 = (r: number | null | undefined) => r != null && r >= 1 && r <= 10;

export function marketGlance(board: Board): MarketGlance[] {
  const rows = (board.sections ?? [])
    .filter((s) => s.id !== "hidden")
    .flatMap((s) => s.rows.map((r) => ({ row: r, section: s.id })));
  return (board.markets ?? []).map((m) => {
    const here = rows.filter(({ row }) => row.cells?.[m.country]?.checked);
    const rankIn = (row: BoardRow) => row.cells?.[m.country]?.rank ?? null;
    const top = here.filter(({ row }) => inTop10(rankIn(row)))
      .sort((a, b) => (rankIn(a.row) as number) - (rankIn(b.row) as number) || a.row.label.localeCompare(b.row.label));
    const top10Listing = top.filter((t) => t.section === "listing").length;

    let before = 0;
    let withHistory = false;
    for (const { row } of here) {
      const history = row.cells?.[m.country]?.history ?? [];
      if (history.length === 0) continue;
      const last = history.reduce((d, p) => (p.day > d ? p.day : d), history[0].day);
      const then = rankOnOrBefore(history, dayBefore(last, 7));
      if (then === undefined) continue;
      withHistory = true;
      if (inTop10(then)) before++;
    }

    const worse = here.filter(({ row }) => (rankIn(row) ?? 0) > 3).map((h) => h.row);
    const searched = worse.filter((row) => isSearched(row.cells?.[m.country]));
    const byRank = (a: BoardRow, b: BoardRow) => (rankIn(a) as number) - (rankIn(b) as number);
    const climb = searched.length > 0
      ? [...searched].sort((a, b) =>
          (demandOf(b.cells?.[m.country]) ?? 0) / (rankIn(b) as number) -
          (demandOf(a.cells?.[m.country]) ?? 0) / (rankIn(a) as number) || byRank(a, b))[0]
      : [...worse].sort(byRank)[0] ?? null;

    const total = here.length;
    const share = total === 0 ? 0 : top.length / total;
    const ideas = top.length - top10Listing;
    return {
      country: m.country,
      name: m.name,
      total,
      top10: top.map((t) => t.row),
      top10Listing,
      trend: withHistory ? top.length - before : null,
      climb,
      tone: total === 0 ? "bad" : share >= 0.5 ? "good" : share >= 0.2 ? "warn" : "bad",
      percent: Math.round(share * 100),
      split: top.length === 0 ? null : ideas === 0 ? "all listing"
        : top10Listing === 0 ? `${ideas} ideas` : `${top10Listing} listing · ${ideas} ideas`,
      climbText: climb ? null : top.length > 0 ? "Every ranked keyword is top 3" : "Nothing ranked here yet",
    };
  });
}

// ---- market choices

function byPotential(markets: readonly BoardMarket[]): BoardMarket[] {
  return [...markets].sort((a, b) => (b.potential ?? 0) - (a.potential ?? 0));
}

// The grid's quick picks: the top 5, 10 and 18 markets by potential (only those smaller than the
// market count), each holding the main market in place of its last pick, then every market.
export function quickPicks(markets: readonly BoardMarket[], mainMarket: string | undefined): { label: string; countries: string[] }[] {
  const ordered = byPotential(markets).map((m) => m.country);
  const picks = [5, 10, 18].filter((n) => n < ordered.length).map((n) => {
    const countries = ordered.slice(0, n);
    if (mainMarket && ordered.includes(mainMarket) && !countries.includes(mainMarket)) countries[n - 1] = mainMarket;
    return { label: `Top ${n} by potential`, countries };
  });
  return [...picks, { label: `All ${ordered.length}`, countries: ordered }];
}

// The estimate line of a partial check.
export function checkEstimateText(requests: number, seconds: number): string {
  const what = `${num(requests)} store ${requests === 1 ? "request" : "requests"}`;
  return seconds < 60 ? `${what}, about ${Math.max(1, Math.round(seconds))} s` : `${what}, about ${Math.round(seconds / 60)} min`;
}

export function countText(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

// ---- remembered view settings

export const METRICS = ["rank", "difficulty", "volume", "popularity"] as const;
export type Metric = (typeof METRICS)[number];

export const GRID_KEYS = {
  metrics: "vorlaquin.grid.metrics",
  verdictMarks: "vorlaquin.grid.verdictMarks",
  competitors: "vorlaquin.rankings.competitors",
} as const;

export function readMetrics(saved: string | null): Metric[] {
  try {
    const list = JSON.parse(saved ?? "null");
    if (Array.isArray(list)) {
      const known = METRICS.filter((m) => list.includes(m));
      if (known.length > 0) return known;
    }
  } catch {
    // unreadable: every metric
  }
  return [...METRICS];
}

// Toggles one metric, in the table's order; the last visible one stays.
export function toggleMetric(shown: readonly Metric[], metric: Metric): Metric[] {
  if (shown.includes(metric)) return shown.length === 1 ? [...shown] : shown.filter((m) => m !== metric);
  return METRICS.filter((m) => m === metric || shown.includes(m));
}

export function readFlag(saved: string | null): boolean {
  return saved !== "0";
}

// The competition label from the median rating count the program measured for a cell.
export function competitionOfMedian(median: number | null | undefined) {
  return median === null || median === undefined ? null : competitionOf([median]);
}

// How much the top 10 of a phrase moves between checks, 0-100.
export function volatilityOf(value: number | null | undefined): { text: string; title: string; high: boolean } {
  if (value === null || value === undefined) {
    return { text: "Not enough checks yet", title: "Needs at least 3 checks in the last 14 days.", high: false };
  }
  const v = Math.round(value);
  const high = v >= 50;
  const word = v < 20 ? "calm" : v < 50 ? "shifts a little" : "moves a lot";
  const title = "How much the top 10 changed between checks in the last 14 days: 0 the same apps, 100 new apps every check." +
    (high ? " The results here move a lot, so a rank drop means less: drop alerts need twice the usual move." : "");
  return { text: `${v}/100 · ${word}`, title, high };
}

// ---- listing coverage note

export interface CoverageItem {
  keywordId: string;
  label: string;
  markets: string[];
}

export interface ListingCoverage {
  nowCovered: CoverageItem[];
  noLongerCovered: CoverageItem[];
}

export function coverageLines(note: ListingCoverage): { text: string; items: string[] }[] {
  const line = (list: CoverageItem[], one: string, many: string) => ({
    text: `${list.length} ${list.length === 1 ? one : many}`,
    items: list.map((i) => `${i.label} (${i.markets.map((m) => m.toUpperCase()).join(", ")})`),
  });
  return [
    ...(note.nowCovered.length > 0 ? [line(note.nowCovered, "keyword is now covered", "keywords are now covered")] : []),
    ...(note.noLongerCovered.length > 0 ? [line(note.noLongerCovered, "keyword is no longer covered", "keywords are no longer covered")] : []),
  ];
}

// ---- keyboard movement in the grid

export interface GridPos {
  row: number;
  col: number;
}

// Where a key moves the focused cell: arrows by one, Home/End to the row's ends (with Command or
// Control to the grid's first or last cell), Page Up/Down by five rows; null for other keys.
export function moveInGrid(at: GridPos, key: string, rows: number, cols: number, mod: boolean): GridPos | null {
  const clamp = (n: number, max: number) => Math.max(0, Math.min(max - 1, n));
  switch (key) {
    case "ArrowUp": return { row: clamp(at.row - 1, rows), col: at.col };
    case "ArrowDown": return { row: clamp(at.row + 1, rows), col: at.col };
    case "ArrowLeft": return { row: at.row, col: clamp(at.col - 1, cols) };
    case "ArrowRight": return { row: at.row, col: clamp(at.col + 1, cols) };
    case "Home": return mod ? { row: 0, col: 0 } : { row: at.row, col: 0 };
    case "End": return mod ? { row: rows - 1, col: cols - 1 } : { row: at.row, col: cols - 1 };
    case "PageUp": return { row: clamp(at.row - 5, rows), col: at.col };
    case "PageDown": return { row: clamp(at.row + 5, rows), col: at.col };
    default: return null;
  }
}
