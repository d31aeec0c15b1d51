// The keywords tab: the add bar, suggestions, the phrases of the listing nobody tracks, and the
// tracked phrases by keyword or in every market.
import { useState } from "react";
import { Ban, ChevronDown, ChevronRight } from "lucide-react";
import { VERDICTS, metricLevel, verdictOf, type Board, type BoardRow } from "../lib/board";
import type { Project } from "../lib/queries";
import { useBoard, useDispatch } from "../lib/queries";
import { compact, rank } from "../lib/format";
import { failureText } from "../lib/errors";
import { normalizeKeyword, splitKeywords } from "../lib/keywords";
import {
  KEYWORD_COLUMNS, LINE_COLUMNS, RANK_FILTERS, SAVED_FILTERS_KEY, addedText, duplicateMarkets, filterLines,
  lineFirstDirection, linesCsv, marketLines, nextSort, pasteLines, readSavedFilters, searchedIn, sortKeywords, sortLines,
  type KeywordColumn, type LineColumn, type LineFilter, type RankFilter, type SavedFilter, type SortDir,
} from "../lib/keyword-list";
import { toast } from "../lib/toasts";
import { Button, Dialog, Segmented, Spinner } from "./kit";
import { ExportMenu } from "./ExportMenu";
import { ImportKeywordsDialog, PopularSearchesDialog } from "./KeywordDialogs";

const SOURCE_LABELS: Record<string, string> = { console: "Listing", ai: "AI", manual: "You", import: "Import" };
const COLUMN_NAMES: Record<KeywordColumn, string> = {
  keyword: "Keyword", verdict: "Verdict", top10: "Top 10", searched: "Searched in", bestRank: "Best rank", volume: "Est. volume",
  difficulty: "Difficulty", popularity: "Popularity", reviews: "Median reviews", markets: "Markets", added: "Added", source: "Source",
};
const LINE_NAMES: Record<LineColumn, string> = {
  keyword: "Keyword", market: "Market", phrase: "Phrase searched", rank: "Rank", volume: "Est. volume", difficulty: "Difficulty",
  popularity: "Popularity", verdict: "Verdict",
};
const AVOID_TEXT = "Phrases on this list are left out of every AI step: suggestions, listing options, localization, audit takeaways and screenshot headings. Drafts never use them.";

type AvoidEntry = { phrase: string; note?: string | null };
type KeywordBoard = Board & { avoid?: AvoidEntry[]; untrackedWords?: { word: string; phrase?: string | null; field?: string }[] };

function SortHeader<C extends string>({ column, name, sort, onSort }: {
  column: C; name: string; sort: { column: C; dir: SortDir } | null; onSort: (c: C) => void;
}) {
  const on = sort?.column === column;
  return (
    <th aria-sort={on ? (sort.dir === "asc" ? "ascending" : "descending") : undefined}>
      <button type="button" className="icon" onClick={() => onSort(column)}>{name}{on ? (sort.dir === "asc" ? " ↑" : " ↓") : ""}</button>
    </th>
  );
}

function SuggestDialog({ project, onClose }: { project: Project & { brief?: string | null }; onClose: () => void }) {
  const dispatch = useDispatch();
  const [from, setFrom] = useState<"listing" | "brief">("listing");
  const [count, setCount] = useState<"5" | "10" | "20">("10");
  const [direction, setDirection] = useState("");
  const send = async () => {
    const d = direction.trim().slice(0, 500);
    const hint = `from ${from}${d ? `: ${d}` : ""}`;
    try {
      await dispatch.send({ type: "keywords.suggest", projectId: project.id, count: Number(count), hint });
      toast.success(`Suggesting ${count} keywords`);
      onClose();
    } catch {
      // the dispatch hook showed the error
    }
  };
  return (
    <Dialog title="Suggest keywords" onClose={onClose}
      description="The AI proposes phrases, then Vorlaquin measures them in every tracked market. New ones land in Ideas."
      footer={<Button variant="primary" loading={dispatch.pending} onClick={() => void send()}>Suggest</Button>}>
      <Segmented label="Start from" value={from} onChange={setFrom}
        options={[{ value: "listing", label: "From my listing" }, { value: "brief", label: "From the app brief" }]} />
      {from === "brief" && !project.brief && (
        <p className="muted">This app has no brief yet. Describe the niche below, or add a brief in the app's details.</p>
      )}
      <Segmented label="How many" value={count} onChange={setCount}
        options={[{ value: "5", label: "5" }, { value: "10", label: "10" }, { value: "20", label: "20" }]} />
      <label className="field">
        <span>Direction (optional)</span>
        <textarea maxLength={500} value={direction} onChange={(e) => setDirection(e.target.value)} />
      </label>
    </Dialog>
  );
}

function AvoidDialog({ project, list, row, onClose }: { project: Project; list: AvoidEntry[]; row: BoardRow | null; onClose: () => void }) {
  const dispatch = useDispatch();
  const [phrase, setPhrase] = useState("");
  const [note, setNote] = useState("");
  const add = async (text: string) => {
    const p = text.trim();
    if (p === "") return;
    try {
      await dispatch.send({ type: "keyword.avoid", projectId: project.id, phrase: p.slice(0, 200), ...(note.trim() ? { note: note.trim().slice(0, 500) } : {}) });
      setPhrase("");
      setNote("");
      if (row) onClose();
    } catch {
      // the dispatch hook showed the error
    }
  };
  const noteField = (
    <label className="field">
      <span>Note (optional)</span>
      <input maxLength={500} placeholder="e.g. a rival's brand name" value={note} onChange={(e) => setNote(e.target.value)} />
    </label>
  );
  if (row) {
    return (
      <Dialog title={`Don't target “${row.label}”?`} description={`${AVOID_TEXT} The keyword moves to Hidden and keeps its history.`}
        onClose={onClose} footer={<>
          <Button variant="ghost" onClick={onClose}>Cancel</Button>
          <Button variant="danger" loading={dispatch.pending} onClick={() => void add(row.label)}>Don't target</Button>
        </>}>
        {noteField}
      </Dialog>
    );
  }
  return (
    <Dialog title="Don't target" description={AVOID_TEXT} onClose={onClose}>
      <label className="field">
        <span>Phrase</span>
        <input maxLength={200} value={phrase} onChange={(e) => setPhrase(e.target.value)} />
      </label>
      {noteField}
      <Button variant="primary" disabled={phrase.trim() === ""} loading={dispatch.pending} onClick={() => void add(phrase)}>Add</Button>
      {list.length === 0 ? <p className="muted">Nothing on the list. Use the stop sign on a keyword row, or add a phrase here.</p> : (
        <ul className="avoid-list">
          {list.map((a) => (
            <li key={a.phrase}>
              {a.phrase} {a.note && <span className="muted">{a.note}</span>}
              <Button variant="ghost" label={`Remove ${a.phrase}`}
                onClick={() => void dispatch.send({ type: "keyword.avoid", projectId: project.id, phrase: a.phrase, remove: true }).catch(() => {})}>
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}

function ByKeyword({ project, board, rows }: { project: Project; board: KeywordBoard; rows: BoardRow[] }) {
  const dispatch = useDispatch();
  const countries = (board.markets ?? []).map((m) => m.country);
  const [shownSection, setShownSection] = useState<"all" | "listing" | "idea" | "hidden">("all");
  const [filter, setFilter] = useState("");
  const [verdict, setVerdict] = useState("");
  const [sort, setSort] = useState<{ column: KeywordColumn; dir: SortDir } | null>(null);
  const [renaming, setRenaming] = useState<{ id: string; text: string } | null>(null);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [removing, setRemoving] = useState<BoardRow | null>(null);
  const [avoiding, setAvoiding] = useState<BoardRow | null>(null);
  const count = (id: string) => rows.filter((r) => (id === "all" ? r.section !== "hidden" : r.section === id)).length;
  const q = filter.trim().toLowerCase();
  const filtered = rows
    .filter((r) => (shownSection === "all" ? r.section !== "hidden" : r.section === shownSection))
    .filter((r) => q === "" || r.label.toLowerCase().includes(q))
    .filter((r) => verdict === "" || r.summary?.verdict === verdict);
  const visible = sort ? sortKeywords(filtered, sort.column, sort.dir, countries) : filtered;
  const act = (action: Record<string, unknown> & { type: string }) => void dispatch.send(action).catch(() => {});
  const finishRename = (row: BoardRow) => {
    if (!renaming) return;
    const label = normalizeKeyword(renaming.text);
    setRenaming(null);
    if (label !== "" && label !== row.label) act({ type: "keyword.update", id: row.keywordId, label: label.slice(0, 100) });
  };

  return (
    <>
      <div className="keyword-tools">
        <div role="tablist" aria-label="Sections" className="tabs">
          {([["all", "All"], ["listing", "Listing"], ["idea", "Ideas"], ["hidden", "Hidden"]] as const).map(([id, label]) => (
            <button key={id} type="button" role="tab" aria-selected={shownSection === id} className={shownSection === id ? "on" : ""}
              onClick={() => setShownSection(id)}>{label} ({count(id)})</button>
          ))}
        </div>
        <input placeholder="Filter phrases" aria-label="Filter phrases" value={filter} onChange={(e) => setFilter(e.target.value)} />
        <select aria-label="Verdict" value={verdict} onChange={(e) => setVerdict(e.target.value)}>
          <option value="">Any verdict</option>
          {VERDICTS.map((v) => <option key={v.id} value={v.id}>{v.label}</option>)}
        </select>
      </div>
      {visible.length === 0 ? <p className="muted">Nothing matches these filters.</p> : (
        <table className="grid">
          <thead>
            <tr>
              <th><span className="sr-only">Expand</span></th>
              {KEYWORD_COLUMNS.map((c) => (
                <SortHeader key={c} column={c} name={COLUMN_NAMES[c]} sort={sort} onSort={(col) => setSort(nextSort(sort, col))} />
              ))}
              <th><span className="sr-only">Actions</span></th>
            </tr>
          </thead>
          <tbody>
            {visible.map((r) => {
              const s = r.summary ?? {};
              const v = VERDICTS.find((x) => x.id === s.verdict);
              const dups = duplicateMarkets(r, rows, countries);
              const open = expanded === r.keywordId;
              return [
                <tr key={r.keywordId}>
                  <td>
                    <button type="button" className="icon" aria-expanded={open} aria-label={`Markets of ${r.label}`}
                      onClick={() => setExpanded(open ? null : r.keywordId)}>
                      {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
                    </button>
                  </td>
                  {renaming?.id === r.keywordId ? (
                    <td>
                      <input aria-label="Keyword" autoFocus value={renaming.text} maxLength={100}
                        onChange={(e) => setRenaming({ id: r.keywordId, text: e.target.value })}
                        onKeyDown={(e) => {
                          if (e.key === "Enter") finishRename(r);
                          else if (e.key === "Escape") setRenaming(null);
                        }}
                        onBlur={() => finishRename(r)} />
                    </td>
                  ) : <td>{r.label}</td>}
                  <td title={v?.help}>{v?.label ?? "–"}</td>
                  <td>{s.top10 ?? 0}/{s.markets ?? 0}</td>
                  <td>{searchedIn(r, countries)}/{countries.length}</td>
                  <td>{rank(s.bestRank ?? null)}</td>
                  <td className={`level-${metricLevel("volume", s.avgVolume)}`}>{s.avgVolume ?? "–"}</td>
                  <td className={`level-${metricLevel("difficulty", s.avgDifficulty)}`}>{s.avgDifficulty ?? "–"}</td>
                  <td title={s.avgPopularity == null ? "Connect a popularity source in Settings" : undefined}>{s.avgPopularity ?? ""}</td>
                  <td>{s.reviewsMedian == null ? "–" : compact(s.reviewsMedian)}</td>
                  <td>
                    {s.markets ?? countries.length}
                    {dups.length > 0 && (
                      <span className="tag warn" title={`Same phrase as another keyword in ${dups.length} ${dups.length === 1 ? "market" : "markets"}. Expand to see where.`}>
                        {dups.length} {dups.length === 1 ? "duplicate" : "duplicates"}
                      </span>
                    )}
                  </td>
                  <td>{addedText(s.addedAt)}</td>
                  <td>{SOURCE_LABELS[r.source ?? ""] ?? r.source ?? ""}</td>
                  <td className="row-actions">
                    <Button variant="ghost" onClick={() => setRenaming({ id: r.keywordId, text: r.label })}>Rename</Button>
                    <Button variant="ghost" onClick={() => act({ type: "keyword.localize", id: r.keywordId })}>Translate for all markets</Button>
                    <Button variant="ghost" onClick={() => act({ type: "keyword.hide", id: r.keywordId, hidden: r.section !== "hidden" })}>
                      {r.section === "hidden" ? "Show" : "Hide"}
                    </Button>
                    <Button variant="ghost" label={`Don't target ${r.label}`} onClick={() => setAvoiding(r)}><Ban size={14} /></Button>
                    <Button variant="danger" onClick={() => setRemoving(r)}>Remove</Button>
                  </td>
                </tr>,
                open && (
                  <tr key={`${r.keywordId}-markets`} className="expanded">
                    <td colSpan={KEYWORD_COLUMNS.length + 2}>
                      <MarketPhrases row={r} board={board} duplicates={dups} />
                    </td>
                  </tr>
                ),
              ];
            })}
          </tbody>
        </table>
      )}
      {removing && (
        <Dialog title={`Remove “${removing.label}”?`} description="Its rank history goes too. Hide it instead if you might want it back."
          onClose={() => setRemoving(null)}
          footer={<>
            <Button variant="ghost" onClick={() => setRemoving(null)}>Cancel</Button>
            <Button variant="danger" onClick={() => { const id = removing.keywordId; setRemoving(null); act({ type: "keyword.remove", id }); }}>
              Remove keyword
            </Button>
          </>}>
          {null}
        </Dialog>
      )}
      {avoiding && <AvoidDialog project={project} list={board.avoid ?? []} row={avoiding} onClose={() => setAvoiding(null)} />}
    </>
  );
}

// The phrase searched for a keyword in each market, editable in place.
function MarketPhrases({ row, board, duplicates }: { row: BoardRow; board: Board; duplicates: string[] }) {
  const dispatch = useDispatch();
  const [editing, setEditing] = useState<Record<string, string>>({});
  const apply = (country: string, phrase: string) => {
    const text = phrase.trim();
    const before = row.cells?.[country]?.phrase ?? row.label;
    setEditing(({ [country]: _, ...rest }) => rest);
    if (text !== "" && text !== before) {
      void dispatch.send({ type: "term.set", keywordId: row.keywordId, market: country, phrase: text }).catch(() => {});
    }
  };
  return (
    <ul className="market-phrases">
      {(board.markets ?? []).map((m) => {
        const cell = row.cells?.[m.country];
        const phrase = editing[m.country] ?? cell?.phrase ?? row.label;
        const v = verdictOf(cell);
        return (
          <li key={m.country}>
            <span>{m.name}</span>
            <input aria-label={`Phrase in ${m.name}`} value={phrase}
              onChange={(e) => setEditing({ ...editing, [m.country]: e.target.value })}
              onKeyDown={(e) => {
                if (e.key === "Enter") apply(m.country, phrase);
                else if (e.key === "Escape") setEditing(({ [m.country]: _, ...rest }) => rest);
              }}
              onBlur={() => apply(m.country, phrase)} />
            {cell?.overridden && (
              <>
                <span className="tag">custom</span>
                <Button variant="ghost" onClick={() => void dispatch.send({ type: "term.set", keywordId: row.keywordId, market: m.country, phrase: "" }).catch(() => {})}>
                  Use the default phrase
                </Button>
              </>
            )}
            {duplicates.includes(m.country) && <span className="tag warn">duplicate</span>}
            <span className="muted">{cell?.checked ? `Rank ${rank(cell.rank ?? null)} · ${v.label}` : "Not checked yet"}</span>
          </li>
        );
      })}
    </ul>
  );
}

function readStoredFilters(): SavedFilter[] {
  try {
    return readSavedFilters(localStorage.getItem(SAVED_FILTERS_KEY));
  } catch {
    return [];
  }
}

function EveryMarket({ board }: { board: Board }) {
  const markets = board.markets ?? [];
  const [filter, setFilter] = useState<LineFilter>({ market: "", text: "", ranked: "any" });
  const [sort, setSort] = useState<{ column: LineColumn; dir: SortDir } | null>(null);
  const [saved, setSaved] = useState<SavedFilter[]>(readStoredFilters);
  const filtered = filterLines(marketLines(board), filter);
  const lines = sort ? sortLines(filtered, sort.column, sort.dir) : filtered;
  const onSort = (column: LineColumn) =>
    setSort(sort?.column === column ? { column, dir: sort.dir === "asc" ? "desc" : "asc" } : { column, dir: lineFirstDirection(column) });
  const store = (next: SavedFilter[]) => {
    setSaved(next);
    try {
      localStorage.setItem(SAVED_FILTERS_KEY, JSON.stringify(next));
    } catch {
      toast.error("Couldn't save the filter; it lasts for this session");
    }
  };
  const copy = () => navigator.clipboard.writeText(linesCsv(lines)).then(
    () => toast.success(`${lines.length} rows copied as CSV`),
    () => toast.error("Couldn't copy to the clipboard."),
  );
  const saveFilter = () => {
    const name = window.prompt("Name this filter")?.trim();
    if (name) store([...saved.filter((s) => s.name !== name), { name, filter }]);
  };
  return (
    <>
      <div className="keyword-tools">
        <select aria-label="Market" value={filter.market} onChange={(e) => setFilter({ ...filter, market: e.target.value })}>
          <option value="">All markets</option>
          {markets.map((m) => <option key={m.country} value={m.country}>{m.name}</option>)}
        </select>
        <input placeholder="Keyword or local phrase" aria-label="Keyword or local phrase" value={filter.text}
          onChange={(e) => setFilter({ ...filter, text: e.target.value })} />
        <select aria-label="Rank" value={filter.ranked} onChange={(e) => setFilter({ ...filter, ranked: e.target.value as RankFilter })}>
          {Object.entries(RANK_FILTERS).map(([id, label]) => <option key={id} value={id}>{label}</option>)}
        </select>
        <Button variant="ghost" onClick={() => void copy()}>Copy visible rows</Button>
        <Button variant="ghost" onClick={saveFilter}>Save filter</Button>
        {saved.map((s) => (
          <span key={s.name} className="tag">
            <button type="button" className="icon" onClick={() => setFilter(s.filter)}>{s.name}</button>
            <button type="button" className="icon" aria-label={`Remove filter ${s.name}`} onClick={() => store(saved.filter((x) => x !== s))}>×</button>
          </span>
        ))}
      </div>
      {lines.length === 0 ? <p className="muted">Nothing matches these filters.</p> : (
        <table className="grid">
          <thead>
            <tr>{LINE_COLUMNS.map((c) => <SortHeader key={c} column={c} name={LINE_NAMES[c]} sort={sort} onSort={onSort} />)}</tr>
          </thead>
          <tbody>
            {lines.map((l) => (
              <tr key={`${l.keywordId}-${l.country}`}>
                <td>{l.label}</td>
                <td>{l.marketName}</td>
                <td>{l.phrase}</td>
                <td>{rank(l.rank)}</td>
                <td className={`level-${metricLevel("volume", l.volume)}`}>{l.volume ?? "–"}</td>
                <td className={`level-${metricLevel("difficulty", l.difficulty)}`}>{l.difficulty ?? "–"}</td>
                <td>{l.popularity ?? "–"}</td>
                <td>{VERDICTS.find((v) => v.id === l.verdict)?.label ?? l.verdict}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </>
  );
}

export function KeywordsTab({ project }: { project: Project }) {
  const board = useBoard(project.id);
  const dispatch = useDispatch();
  const [text, setText] = useState("");
  const [localize, setLocalize] = useState<"yes" | "no">("yes");
  const [section, setSection] = useState<"listing" | "idea">("idea");
  const [layout, setLayout] = useState<"keyword" | "market">("keyword");
  const [dialog, setDialog] = useState<"suggest" | "avoid" | "popular" | "import" | null>(null);
  const data = board.data as KeywordBoard | undefined;
  const sections = data?.sections ?? [];
  const rows = sections.flatMap((s) => s.rows.map((r) => ({ ...r, section: r.section ?? s.id })));
  const split = splitKeywords(text, rows.map((r) => r.label));
  const marketCount = data?.markets?.length ?? 0;
  const untracked = data?.untrackedWords ?? [];

  const addAll = async () => {
    let added = 0;
    for (const label of split.add) {
      try {
        await dispatch.send({ type: "keyword.add", projectId: project.id, label, localize: localize === "yes", section });
        added++;
      } catch {
        break;
      }
    }
    if (added > 1) toast.success(`Added ${added} keywords`);
    if (added === split.add.length) setText("");
  };
  const track = (label: string) =>
    void dispatch.send({ type: "keyword.add", projectId: project.id, label: normalizeKeyword(label), localize: true, section: "listing" }).catch(() => {});

  return (
    <section>
      <div className="add-bar">
        <label className="field">
          <span>New keyword</span>
          <input value={text} placeholder="e.g. rain sounds for sleep, white noise" onChange={(e) => setText(e.target.value)}
            onPaste={(e) => {
              const joined = pasteLines(text, e.clipboardData.getData("text"));
              if (joined !== null) {
                e.preventDefault();
                setText(joined);
              }
            }}
            onKeyDown={(e) => e.key === "Enter" && split.add.length > 0 && void addAll()} />
        </label>
        <Segmented label="Markets" value={localize} onChange={setLocalize}
          options={[{ value: "yes", label: `Translate for ${marketCount} markets` }, { value: "no", label: "English markets only" }]} />
        <Segmented label="Add to" value={section} onChange={setSection}
          options={[{ value: "listing", label: "Listing" }, { value: "idea", label: "Ideas" }]} />
        <Button variant="primary" disabled={split.add.length === 0} loading={dispatch.pending} onClick={() => void addAll()}>
          {split.add.length > 1 ? `Add ${split.add.length} keywords` : "Add keyword"}
        </Button>
        <Button variant="ghost" onClick={() => setDialog("suggest")}>Suggest keywords</Button>
      </div>
      {split.warning && <p className="warn">{split.warning}</p>}
      {split.tooLong > 0 && (
        <p className="warn">{split.tooLong === 1 ? "One keyword is over 100 characters and will be skipped."
          : `${split.tooLong} keywords are over 100 characters and will be skipped.`}</p>
      )}
      {untracked.length > 0 && (
        <div className="untracked" role="group" aria-label="In your listing, not tracked">
          <strong>In your listing, not tracked</strong>
          {untracked.map((u) => (
            <span key={`${u.field}-${u.word}`} className="tag">
              <button type="button" className="icon" title={`Track “${u.word}”`} onClick={() => track(u.word)}>{u.word}</button>
              {u.phrase && u.phrase !== u.word && (
                <button type="button" className="icon" title={`Track “${u.phrase}”`} onClick={() => track(u.phrase as string)}>{u.phrase}</button>
              )}
            </span>
          ))}
        </div>
      )}
      {board.isPending && <Spinner label="Loading" />}
      {board.isError && <p className="error" role="alert">{failureText(board.error, "Keywords couldn't be loaded. Try again in a moment.")}</p>}
      {data && (
        <div className="keyword-tools">
          <Segmented label="Keyword view" value={layout} onChange={setLayout}
            options={[{ value: "keyword", label: "By keyword" }, { value: "market", label: "Every market" }]} />
          <Button variant="ghost" title="Phrases left out of every AI step and draft" onClick={() => setDialog("avoid")}>
            Don't target ({data.avoid?.length ?? 0})
          </Button>
          <Button variant="ghost" onClick={() => setDialog("popular")}>Popular searches</Button>
          <Button variant="ghost" onClick={() => setDialog("import")}>Import keywords</Button>
          <ExportMenu projectId={project.id} items={[{ what: "board", noun: "keywords", caption: "Keywords" }]} />
        </div>
      )}
      {board.isSuccess && rows.length === 0 && <p className="muted">No keywords yet. Add a phrase above or let Vorlaquin suggest some.</p>}
      {data && rows.length > 0 && (layout === "keyword" ? <ByKeyword project={project} board={data} rows={rows} /> : <EveryMarket board={data} />)}
      {dialog === "suggest" && <SuggestDialog project={project} onClose={() => setDialog(null)} />}
      {dialog === "popular" && data && <PopularSearchesDialog project={project} board={data} onClose={() => setDialog(null)} />}
      {dialog === "import" && <ImportKeywordsDialog project={project} onClose={() => setDialog(null)} />}
      {dialog === "avoid" && data && <AvoidDialog project={project} list={data.avoid ?? []} row={null} onClose={() => setDialog(null)} />}
    </section>
  );
}
