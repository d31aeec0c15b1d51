// The keywords tab: the add bar and the list of tracked phrases.
import { useState } from "react";
import type { Project } from "../lib/queries";
import { useBoard, useDispatch } from "../lib/queries";
import { rank } from "../lib/format";
import { failureText } from "../lib/errors";
import { splitKeywords } from "../lib/keywords";
import { toast } from "../lib/toasts";
import { Button, Segmented, Spinner } from "./kit";

const SOURCE_LABELS: Record<string, string> = {
  console: "Listing", listing: "Listing", ai: "AI", manual: "You", user: "You", import: "Import",
};

export function KeywordsTab({ project }: { project: Project }) {
  const board = useBoard(project.id);
  const dispatch = useDispatch();
  const [text, setText] = useState("");
  const [localize, setLocalize] = useState<"yes" | "no">("yes");
  const [section, setSection] = useState<"listing" | "idea">("idea");
  const [shownSection, setShownSection] = useState<"all" | "listing" | "idea" | "hidden">("all");
  const [filter, setFilter] = useState("");
  const [confirming, setConfirming] = useState<string | null>(null);
  const sections = board.data?.sections ?? [];
  const rows = sections.flatMap((s) => s.rows.map((r) => ({ ...r, section: r.section ?? s.id })));
  const count = (id: string) => rows.filter((r) => (id === "all" ? r.section !== "hidden" : r.section === id)).length;
  const visible = rows.filter((r) => (shownSection === "all" ? r.section !== "hidden" : r.section === shownSection))
    .filter((r) => filter.trim() === "" || r.label.toLowerCase().includes(filter.trim().toLowerCase()));
  const split = splitKeywords(text, rows.map((r) => r.label));
  const marketCount = board.data?.markets?.length ?? 0;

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

  return (
    <section>
      <div className="add-bar">
        <label className="field">
          <span>New keyword</span>
          <input value={text} placeholder="e.g. rain sounds for sleep, white noise" onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => e.key === "Enter" && split.add.length > 0 && void addAll()} />
        </label>
        <Segmented label="Markets" value={localize} onChange={setLocalize}
          options={[{ value: "yes", label: `Translate for ${marketCount} markets` }, { value: "no", label: "English markets only" }]} />
        <Segmented label="Add to" value={section} onChange={setSection}
          options={[{ value: "listing", label: "Listing" }, { value: "idea", label: "Ideas" }]} />
        <Button variant="primary" disabled={split.add.length === 0} loading={dispatch.pending} onClick={() => void addAll()}>
          {split.add.length > 1 ? `Add ${split.add.length} keywords` : "Add keyword"}
        </Button>
      </div>
      {split.warning && <p className="warn">{split.warning}</p>}
      {split.tooLong > 0 && (
        <p className="warn">{split.tooLong === 1 ? "One keyword is over 100 characters and will be skipped."
          : `${split.tooLong} keywords are over 100 characters and will be skipped.`}</p>
      )}
      {board.isPending && <Spinner label="Loading" />}
      {board.isError && <p className="error" role="alert">{failureText(board.error, "Keywords couldn't be loaded. Try again in a moment.")}</p>}
      {rows.length > 0 && (
        <div className="keyword-tools">
          <div role="tablist" aria-label="Sections" className="tabs">
            {([["all", "All"], ["listing", "Listing"], ["idea", "Ideas"], ["hidden", "Hidden"]] as const).map(([id, label]) => (
              <button key={id} type="button" role="tab" aria-selected={shownSection === id} className={shownSection === id ? "on" : ""}
                onClick={() => setShownSection(id)}>{label} ({count(id)})</button>
            ))}
          </div>
          <input placeholder="Filter phrases" aria-label="Filter phrases" value={filter} onChange={(e) => setFilter(e.target.value)} />
        </div>
      )}
      {board.isSuccess && rows.length === 0 && <p className="muted">No keywords yet. Add a phrase above or let Vorlaquin suggest some.</p>}
      {rows.length > 0 && visible.length === 0 && <p className="muted">Nothing matches these filters.</p>}
      {visible.length > 0 && (
        <table className="grid">
          <thead><tr><th>Keyword</th><th>Top 10</th><th>Best rank</th><th>Source</th><th><span className="sr-only">Actions</span></th></tr></thead>
          <tbody>
            {visible.map((r) => (
              <tr key={r.keywordId}>
                <td>{r.label}</td>
                <td>{r.summary?.top10 ?? 0}/{r.summary?.markets ?? 0}</td>
                <td>{rank(r.summary?.bestRank ?? null)}</td>
                <td>{SOURCE_LABELS[r.source ?? ""] ?? r.source ?? ""}</td>
                <td>
                  <Button variant="ghost" onClick={() => void dispatch.send({ type: "keyword.hide", id: r.keywordId, hidden: r.section !== "hidden" }).catch(() => {})}>
                    {r.section === "hidden" ? "Show" : "Hide"}
                  </Button>
                  {confirming === r.keywordId ? (
                    <>
                      <span>Remove “{r.label}” and its rank history?</span>
                      <Button variant="danger" onClick={() => { setConfirming(null); void dispatch.send({ type: "keyword.remove", id: r.keywordId }).catch(() => {}); }}>Remove</Button>
                      <Button variant="ghost" onClick={() => setConfirming(null)}>Cancel</Button>
                    </>
                  ) : (
                    <Button variant="danger" onClick={() => setConfirming(r.keywordId)}>Remove</Button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
