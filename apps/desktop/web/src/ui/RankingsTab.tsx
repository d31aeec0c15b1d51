// The rankings board: one row per phrase, one column per market, with the markets at a glance,
// the grid's view settings, the partial check and the apps that rank around the user's app.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { ChevronDown, ChevronRight, Circle, FileText, Slash, Sparkles, Trash2, Triangle, Upload, User } from "lucide-react";
import { api } from "../api";
import type { UiError } from "../backend";
import {
  GRID_KEYS, checkEstimateText, countText, demandOf, isSearched, marketGlance, medalOf, metricLevel,
  coverageLines, moveInGrid, quickPicks, rankMove, verdictOf, type Board, type BoardCell, type BoardRow, type Competitor, type Metric,
} from "../lib/board";
import { failureText } from "../lib/errors";
import { compact, num, rank, signed } from "../lib/format";
import type { Project } from "../lib/queries";
import { useBoard, useDispatch, useSnapshot } from "../lib/queries";
import { runningJob } from "../lib/jobs";
import { JobCard } from "./JobCard";
import { toast } from "../lib/toasts";
import { uiStore } from "../lib/ui-state";
import { Button, Dialog, Empty, HeaderActions, Segmented, Spinner } from "./kit";
import { Flag } from "./Flag";
import { ExportMenu } from "./ExportMenu";
import { MetricToggles, useGridFlag, useGridMetrics } from "./GridMetrics";
import { TermPopover } from "./TermPopover";
import { marketLines, TABLE_SORTS, tableLines, type TableSort } from "../lib/keyword-list";
import { VERDICTS } from "../lib/board";

const SOURCES: Record<string, { title: string; Icon: typeof FileText }> = {
  console: { title: "From your store listing", Icon: FileText },
  ai: { title: "Suggested by AI", Icon: Sparkles },
  manual: { title: "Added by you", Icon: User },
  import: { title: "Imported", Icon: Upload },
};
const SECTION_NAMES: Record<string, string> = { listing: "Listing", idea: "Ideas", hidden: "Hidden" };

function CheckSubset({ project, board }: { project: Project; board: Board }) {
  const dispatch = useDispatch();
  const markets = board.markets ?? [];
  const main = board.project?.mainMarket ?? project.mainMarket ?? markets[0]?.country;
  const [open, setOpen] = useState(false);
  const [chosen, setChosen] = useState<string[]>(main ? [main] : []);
  const [force, setForce] = useState(false);
  const ordered = markets.map((m) => m.country).filter((c) => chosen.includes(c));
  const estimate = useQuery<{ requests: number; etaSeconds: number }, UiError>({
    queryKey: ["checkEstimate", project.id, ordered, force],
    queryFn: () => api.checkEstimate({ projectId: project.id, markets: ordered, force }),
    enabled: open && ordered.length > 0,
    staleTime: 10_000,
  });
  const run = async (action: Record<string, unknown>, done: string) => {
    try {
      await dispatch.send({ type: "check.run", projectId: project.id, ...action });
      setOpen(false);
      toast.success(done);
    } catch {
      // the dispatch hook showed the error
    }
  };
  const toggle = (c: string) => setChosen(chosen.includes(c) ? chosen.filter((x) => x !== c) : [...chosen, c]);
  return (
    <span className="popover-anchor">
      <Button title="Check only some markets" disabled={project.busy} onClick={() => setOpen(!open)}>
        Choose markets… <ChevronDown size={14} />
      </Button>
      {open && (
        <div className="popover" role="dialog" aria-label="Check only some markets"
          onKeyDown={(e) => e.key === "Escape" && setOpen(false)}>
          <h3>Check only some markets</h3>
          <p className="muted">Faster than a full check and lighter on store rate limits.</p>
          <div className="quick-picks">
            <Button variant="ghost" onClick={() => setChosen(main ? [main] : [])}>Main market only</Button>
            <Button variant="ghost" onClick={() => setChosen(markets.map((m) => m.country))}>All</Button>
            <Button variant="ghost" onClick={() => setChosen([])}>None</Button>
          </div>
          <div className="market-list">
            {markets.map((m) => (
              <label key={m.country}>
                <input type="checkbox" checked={chosen.includes(m.country)} onChange={() => toggle(m.country)} />
                {m.name} <span className="muted">{m.country.toUpperCase()}</span>
              </label>
            ))}
          </div>
          {ordered.length > 0 && (
            <p className="muted">
              {estimate.data ? checkEstimateText(estimate.data.requests, estimate.data.etaSeconds)
                : estimate.isError ? failureText(estimate.error, "The estimate isn't available right now.") : "Estimating…"}
            </p>
          )}
          <label>
            <input type="checkbox" checked={force} onChange={(e) => setForce(e.target.checked)} />
            Recheck keywords already checked today
          </label>
          <div className="popover-footer">
            <Button variant="primary" disabled={ordered.length === 0} loading={dispatch.pending}
              onClick={() => void run({ markets: ordered, force }, `Checking ${countText(ordered.length, "market", "markets")}`)}>
              Check {countText(ordered.length, "market", "markets")}
            </Button>
            <Button variant="ghost" title="Search every keyword in every market again, even if it was checked today"
              loading={dispatch.pending} onClick={() => void run({ force: true }, "Rechecking every market")}>Recheck all</Button>
          </div>
        </div>
      )}
    </span>
  );
}

function MarketsAtAGlance({ board, focus, onFocus }: { board: Board; focus: string | null; onFocus: (c: string | null) => void }) {
  const cards = marketGlance(board);
  return (
    <div className="glance" aria-label="Markets at a glance" role="group">
      {cards.map((g) => (
        <button key={g.country} type="button" className={`glance-card tone-${g.tone}${focus === g.country ? " on" : ""}`}
          aria-pressed={focus === g.country} onClick={() => onFocus(focus === g.country ? null : g.country)}>
          <span className="glance-title"><Flag country={g.country} /> {g.name}</span>
          <span>{g.top10.length}/{g.total} in the top 10{g.trend !== null && g.trend !== 0 && <> ({signed(g.trend)} this week)</>}</span>
          <span className="meter" aria-hidden="true"><span style={{ width: `${g.percent}%` }} /></span>
          {g.split && <span className="muted">{g.split}</span>}
          <span className="muted">
            {g.climb ? `Climb next: ${g.climb.label} (#${rank(g.climb.cells?.[g.country]?.rank)})` : g.climbText}
          </span>
        </button>
      ))}
    </div>
  );
}

function Cell({ row, market, cell, metrics, marks, open, onOpen, pos }: {
  row: BoardRow; market: string; cell: BoardCell | undefined; metrics: readonly Metric[]; marks: boolean; open: boolean;
  onOpen: () => void; pos: { row: number; col: number };
}) {
  const cc = market.toUpperCase();
  const openProps = {
    tabIndex: 0, "data-open": open ? "true" : undefined, "data-row": pos.row, "data-col": pos.col, onClick: onOpen,
    onKeyDown: (e: React.KeyboardEvent) => e.key === "Enter" && onOpen(),
  };
  if (!cell?.checked) return <td className="cell unchecked" aria-label={`${row.label} in ${cc}: not checked`} {...openProps}>–</td>;
  const verdict = verdictOf(cell);
  const r = cell.rank ?? null;
  const label = `${row.label} in ${cc}: ${r === null ? "not ranked" : `rank ${r}`}${r !== null && r <= 3 ? ", top 3" : ""}`;
  const move = rankMove(cell);
  const demand = demandOf(cell);
  const medal = medalOf(r);
  const mark = !marks ? null : r !== null && r <= 10 ? <Triangle size={8} aria-hidden="true" />
    : verdict.id === "opportunity" ? <Circle size={8} aria-hidden="true" />
    : verdict.id === "tough" ? <Slash size={8} aria-hidden="true" /> : null;
  return (
    <td className={`cell tone-${verdict.tone}${demand === 0 ? " faded" : ""}`} aria-label={label}
      title={`${verdict.label}: ${verdict.help}`} {...openProps}>
      {mark}
      {metrics.includes("rank") && (
        <span className={`rank${medal ? ` medal-${medal}` : ""}`}>
          {rank(r)}
          {move !== null && move !== 0 && <small className={move > 0 ? "up" : "down"}>{move > 0 ? `▲${move}` : `▼${-move}`}</small>}
        </span>
      )}
      {metrics.includes("difficulty") && (
        <span className={`metric level-${metricLevel("difficulty", cell.estimate?.difficulty)}`} title="Difficulty">
          {cell.calibration === "uncalibrated" ? "≈" : ""}{cell.estimate?.difficulty ?? "–"}
        </span>
      )}
      {metrics.includes("volume") && (
        <span className={`metric level-${metricLevel("volume", cell.estimate?.volume)}`} title="Volume">{cell.estimate?.volume ?? "–"}</span>
      )}
      {metrics.includes("popularity") && (
        <span className={`metric level-${metricLevel("popularity", cell.popularity?.score)}`} title="Popularity">
          {cell.popularity ? cell.popularity.score : "–"}
        </span>
      )}
    </td>
  );
}

const TABLE_SOURCES: Record<string, string> = { console: "Listing", ai: "AI", manual: "You", import: "Import" };

function BoardTable({ board }: { board: Board }) {
  const [group, setGroup] = useState<"keyword" | "market">("keyword");
  const [verdict, setVerdict] = useState("");
  const [sort, setSort] = useState<TableSort>("board");
  const sources = new Map((board.sections ?? []).flatMap((s) => s.rows.map((r) => [r.keywordId, r.source ?? ""] as const)));
  const lines = tableLines(marketLines(board), group, verdict, sort, (board.markets ?? []).map((m) => m.country));
  return (
    <div>
      <div className="keyword-tools">
        <Segmented label="Group" value={group} onChange={setGroup}
          options={[{ value: "keyword", label: "By keyword" }, { value: "market", label: "By market" }]} />
        <select aria-label="Verdict" value={verdict} onChange={(e) => setVerdict(e.target.value)}>
          <option value="">Any verdict</option>
          {VERDICTS.map((v) => <option key={v.id} value={v.id}>{v.label}</option>)}
        </select>
        <select aria-label="Sort" value={sort} onChange={(e) => setSort(e.target.value as TableSort)}>
          {Object.entries(TABLE_SORTS).map(([id, label]) => <option key={id} value={id}>{label}</option>)}
        </select>
      </div>
      {lines.length === 0 ? <p className="muted">Nothing matches this verdict here. Pick another verdict or market.</p> : (
        <table className="grid">
          <thead><tr><th>Keyword</th><th>Market</th><th>Rank</th><th>Volume</th><th>Difficulty</th><th>Popularity</th><th>Verdict</th><th>Source</th></tr></thead>
          <tbody>
            {lines.map((l) => (
              <tr key={`${l.keywordId}-${l.country}`}>
                <td>{l.label}</td>
                <td><Flag country={l.country} /> {l.marketName}</td>
                <td>{rank(l.rank)}</td>
                <td className={`level-${metricLevel("volume", l.volume)}`}>{l.volume ?? "–"}</td>
                <td className={`level-${metricLevel("difficulty", l.difficulty)}`}>{l.difficulty ?? "–"}</td>
                <td>{l.popularity ?? "–"}</td>
                <td>{VERDICTS.find((v) => v.id === l.verdict)?.label ?? l.verdict}</td>
                <td>{TABLE_SOURCES[sources.get(l.keywordId) ?? ""] ?? ""}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

function CoverageNote({ board }: { board: Board }) {
  const lines = board.listingCoverage ? coverageLines(board.listingCoverage) : [];
  if (lines.length === 0) return null;
  return (
    <div className="card coverage-note" role="note">
      <strong>Listing changed</strong>
      {lines.map((l) => (
        <p key={l.text}>{l.text}: <span className="muted">{l.items.join(", ")}</span></p>
      ))}
    </div>
  );
}

// Arrow keys, Home/End and Page Up/Down move the focus between the grid's cells.
function onGridKey(e: React.KeyboardEvent<HTMLTableElement>) {
  const cell = (e.target as HTMLElement).closest<HTMLElement>("td[data-row]");
  if (!cell) return;
  const cells = e.currentTarget.querySelectorAll<HTMLElement>("td[data-row]");
  const last = cells[cells.length - 1];
  const rows = Number(last?.dataset.row ?? 0) + 1;
  const cols = Number(last?.dataset.col ?? 0) + 1;
  const to = moveInGrid({ row: Number(cell.dataset.row), col: Number(cell.dataset.col) }, e.key, rows, cols, e.metaKey || e.ctrlKey);
  if (!to) return;
  e.preventDefault();
  const target = e.currentTarget.querySelector<HTMLElement>(`td[data-row="${to.row}"][data-col="${to.col}"]`);
  target?.focus();
  target?.scrollIntoView({ block: "nearest", inline: "nearest" });
}

function Competitors({ board, main }: { board: Board; main: string | undefined }) {
  const markets = board.markets ?? [];
  const [market, setMarket] = useState(main ?? markets[0]?.country ?? "");
  const [view, setView] = useState<"losing_to" | "ahead_of" | "top">("losing_to");
  const list: Competitor[] = board.competitorsByMarket?.[market] ?? (market === main ? board.competitors ?? [] : []);
  const shown = list.filter((c) => c.relation === view);
  if (view === "top") shown.sort((a, b) => (a.avgRank ?? Infinity) - (b.avgRank ?? Infinity));
  const empty = {
    losing_to: "No app consistently outranks you on shared phrases.",
    ahead_of: "You aren't ahead of any recurring rival yet.",
    top: "Run a check to see which apps show up across your phrases.",
  }[view];
  return (
    <aside className="competitors" aria-label="Competitors">
      <select aria-label="Market" value={market} onChange={(e) => setMarket(e.target.value)}>
        {markets.map((m) => <option key={m.country} value={m.country}>{m.name}{m.country === main ? " (main)" : ""}</option>)}
      </select>
      <Segmented label="Competitors" value={view} onChange={setView}
        options={[{ value: "losing_to", label: "Ahead of you" }, { value: "ahead_of", label: "Behind you" }, { value: "top", label: "Leaders" }]} />
      {shown.length === 0 ? <p className="muted">{empty}</p> : (
        <ul>
          {shown.map((c) => (
            <li key={c.app.id}>
              <strong className="blur-sensitive">{c.app.name}</strong>
              <span className="muted">
                Ahead in {c.aheadCount} of {c.sharedPhrases} ({c.missingCount} where you don't rank), {compact(c.app.ratingCount ?? 0)} ratings
              </span>
              <span>{c.avgRank != null ? `avg #${Math.round(c.avgRank)}` : "–"}</span>
            </li>
          ))}
        </ul>
      )}
    </aside>
  );
}

export function RankingsTab({ project }: { project: Project }) {
  const board = useBoard(project.id);
  const dispatch = useDispatch();
  const checkJob = runningJob(useSnapshot().data?.jobs, project.id, "check");
  const [metrics, setMetrics] = useGridMetrics();
  const [marks, setMarks] = useGridFlag(GRID_KEYS.verdictMarks);
  const [competitors, setCompetitors] = useGridFlag(GRID_KEYS.competitors);
  const [focus, setFocus] = useState<string | null>(null);
  const [shownMarkets, setShownMarkets] = useState<string[] | null>(null);
  const [hiddenOpen, setHiddenOpen] = useState(false);
  const [removing, setRemoving] = useState<BoardRow | null>(null);
  const [detail, setDetail] = useState<{ keywordId: string; market: string } | null>(null);
  const [pinned, setPinned] = useState(false);
  const [layout, setLayout] = useState<"grid" | "table">("grid");
  const openCell = (keywordId: string, market: string) => {
    const same = detail?.keywordId === keywordId && detail.market === market;
    if (same) setDetail(null);
    else if (!detail || pinned) setDetail({ keywordId, market });
    else setDetail(null);
  };

  const runCheck = () => void dispatch.send({ type: "check.run", projectId: project.id }).catch(() => {});
  const fetchPopularity = () =>
    void dispatch.send({ type: "popularity.fetch", projectId: project.id }).then(() => toast.success("Fetching popularity"), () => {});
  const header = (
    <HeaderActions>
      <Button loading={project.busy || dispatch.pending} onClick={runCheck}>Run check</Button>
      {board.data && <CheckSubset project={project} board={board.data} />}
      {board.data && <Button variant="ghost" onClick={fetchPopularity}>Fetch popularity</Button>}
    </HeaderActions>
  );

  if (board.isPending) return <>{header}<Spinner label="Loading" /></>;
  if (board.isError) {
    return <>{header}<p className="error" role="alert">{failureText(board.error, "Rankings couldn't be loaded. Try running a check again.")}</p></>;
  }
  const data = board.data;
  const markets = data.markets ?? [];
  const sections = data.sections ?? [];
  const rowCount = sections.reduce((n, s) => n + s.rows.length, 0);
  if (rowCount === 0) {
    return (
      <>
        {header}
        <Empty title="No keywords yet"
          text="Add a few phrases people might type into the store search. Each one becomes a row here, with your rank, difficulty and demand in every market you track.">
          <Button variant="primary" onClick={() => uiStore.getState().go("keywords")}>Add keywords</Button>
        </Empty>
      </>
    );
  }
  const main = data.project?.mainMarket ?? project.mainMarket;
  const columns = markets.filter((m) => (focus ? m.country === focus : shownMarkets === null || shownMarkets.includes(m.country)));
  const picks = quickPicks(markets, main);
  const rowIndex = new Map<string, number>();
  for (const sec of sections) {
    if (sec.id === "hidden" && !hiddenOpen) continue;
    for (const r of sec.rows) rowIndex.set(r.keywordId, rowIndex.size);
  }
  const toggleMarket = (c: string) => {
    const now = shownMarkets ?? markets.map((m) => m.country);
    if (now.includes(c) && now.length === 1) return;
    const next = now.includes(c) ? now.filter((x) => x !== c) : markets.map((m) => m.country).filter((x) => x === c || now.includes(x));
    setShownMarkets(next.length === markets.length ? null : next);
  };

  return (
    <div className="rankings">
      {header}
      {checkJob && <JobCard job={checkJob} title="Checking ranks" />}
      <CoverageNote board={data} />
      {markets.length > 1 && <MarketsAtAGlance board={data} focus={focus} onFocus={setFocus} />}
      <div className="grid-toolbar">
        <Segmented label="Layout" value={layout} onChange={(v) => { setLayout(v); setDetail(null); }}
          options={[{ value: "grid", label: "Grid" }, { value: "table", label: "Table" }]} />
        <details className="menu">
          <summary>Markets {columns.length}/{markets.length}</summary>
          <div className="popover" role="group" aria-label="Shown markets">
            <div className="quick-picks">
              {picks.map((p) => (
                <Button key={p.label} variant="ghost" title="Market potential (US = 10)"
                  onClick={() => { setFocus(null); setShownMarkets(p.countries.length === markets.length ? null : p.countries); }}>
                  {p.label}
                </Button>
              ))}
            </div>
            {markets.map((m) => (
              <label key={m.country}>
                <input type="checkbox" checked={shownMarkets === null || shownMarkets.includes(m.country)}
                  onChange={() => toggleMarket(m.country)} />
                <Flag country={m.country} /> {m.name}
              </label>
            ))}
            <p className="muted">Only changes what the grid shows. Tracking and checks stay the same.</p>
          </div>
        </details>
        <MetricToggles metrics={metrics} onChange={setMetrics}>
          <button type="button" aria-pressed={marks} className={marks ? "on" : ""} onClick={() => setMarks(!marks)}>Verdict marks</button>
        </MetricToggles>
        <ExportMenu projectId={project.id} items={[
          { what: "board", noun: "rankings", caption: "Rankings" },
          { what: "history", noun: "rank history", caption: "Rank history" },
        ]} />
        <Button variant="ghost" onClick={() => setCompetitors(!competitors)}>{competitors ? "Hide competitors" : "Show competitors"}</Button>
      </div>
      {marks && (
        <p className="legend muted">
          <span><Triangle size={8} /> Ranking</span> <span><Circle size={8} /> Opportunity</span>{" "}
          <span><Slash size={8} /> Hard to win</span> <span>– Not checked</span>
          {metrics.includes("difficulty") && <span> ≈ Uncalibrated</span>}
        </p>
      )}
      {layout === "table" ? <BoardTable board={data} /> : (
      <div className="rankings-body">
        <table className="grid board" onKeyDown={onGridKey}>
          <thead>
            <tr>
              <th>Keyword</th>
              {columns.map((m) => <th key={m.country} title={m.name}><Flag country={m.country} /> {m.country.toUpperCase()}</th>)}
            </tr>
          </thead>
          {sections.filter((s) => s.rows.length > 0).map((s) => {
            const collapsed = s.id === "hidden" && !hiddenOpen;
            return (
              <tbody key={s.id}>
                <tr className="section-row">
                  <th colSpan={columns.length + 1} scope="colgroup">
                    {s.id === "hidden" ? (
                      <button type="button" className="icon" aria-expanded={!collapsed} onClick={() => setHiddenOpen(!hiddenOpen)}>
                        {collapsed ? <ChevronRight size={14} /> : <ChevronDown size={14} />} Hidden ({s.rows.length})
                      </button>
                    ) : <>{SECTION_NAMES[s.id] ?? s.id} ({s.rows.length})</>}
                  </th>
                </tr>
                {!collapsed && s.rows.map((r) => {
                  const source = SOURCES[r.source ?? ""];
                  const searched = markets.filter((m) => isSearched(r.cells?.[m.country])).length;
                  const top10 = r.summary?.top10 ?? 0;
                  const total = r.summary?.markets ?? markets.length;
                  return (
                    <tr key={r.keywordId}>
                      <th scope="row" className="row-head">
                        {source && <span role="img" title={source.title} aria-label={source.title}><source.Icon size={12} aria-hidden="true" /></span>}
                        <span className="label">{r.label}</span>
                        <span className="muted" title={`Top 10 in ${top10} of ${total} markets, best rank ${rank(r.summary?.bestRank)}`}>
                          {top10}/{total}
                        </span>
                        {searched > 0 && (
                          <span className="muted" title={`People search this phrase in ${searched} of ${markets.length} markets`}>
                            {num(searched)} searched
                          </span>
                        )}
                        <button type="button" className="icon" aria-label={`Remove ${r.label}`} onClick={() => setRemoving(r)}>
                          <Trash2 size={12} />
                        </button>
                      </th>
                      {columns.map((m, col) => (
                        <Cell key={m.country} row={r} market={m.country} cell={r.cells?.[m.country]} metrics={metrics} marks={marks}
                          pos={{ row: rowIndex.get(r.keywordId) ?? 0, col }}
                          open={detail?.keywordId === r.keywordId && detail.market === m.country}
                          onOpen={() => openCell(r.keywordId, m.country)} />
                      ))}
                    </tr>
                  );
                })}
              </tbody>
            );
          })}
        </table>
        {detail && (
          <TermPopover projectId={project.id} keywordId={detail.keywordId} market={detail.market} pinned={pinned}
            onPin={() => setPinned(!pinned)} onClose={() => setDetail(null)}
            onRemove={() => {
              const row = sections.flatMap((x) => x.rows).find((x) => x.keywordId === detail.keywordId);
              if (row) setRemoving(row);
            }} />
        )}
        {competitors && <Competitors board={data} main={main} />}
      </div>
      )}
      {removing && (
        <Dialog title={`Remove “${removing.label}”?`} description="Its rank history goes too. Hide it instead if you might want it back."
          onClose={() => setRemoving(null)}
          footer={<>
            <Button variant="ghost" onClick={() => setRemoving(null)}>Cancel</Button>
            <Button variant="danger" onClick={() => {
              const id = removing.keywordId;
              setRemoving(null);
              void dispatch.send({ type: "keyword.remove", id }).catch(() => {});
            }}>Remove keyword</Button>
          </>}>
          {null}
        </Dialog>
      )}
    </div>
  );
}
