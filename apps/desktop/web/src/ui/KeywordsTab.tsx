// The keywords tab: the add bar and the list of tracked phrases.
import { useState } from "react";
import type { Project } from "../lib/queries";
import { useBoard, useDispatch } from "../lib/queries";
import { rank } from "../lib/format";
import { splitKeywords } from "../lib/keywords";
import { toast } from "../lib/toasts";
import { Button, Segmented, Spinner } from "./kit";

export function KeywordsTab({ project }: { project: Project }) {
  const board = useBoard(project.id);
  const dispatch = useDispatch();
  const [text, setText] = useState("");
  const [localize, setLocalize] = useState<"yes" | "no">("yes");
  const [section, setSection] = useState<"listing" | "idea">("idea");
  const rows = (board.data?.sections ?? []).flatMap((s) => s.rows);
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
      {board.isError && <p className="error" role="alert">Keywords couldn't be loaded. Try again in a moment.</p>}
      {board.isSuccess && rows.length === 0 && <p className="muted">No keywords yet. Add a phrase above or let Vorlaquin suggest some.</p>}
      {rows.length > 0 && (
        <table className="grid">
          <thead><tr><th>Keyword</th><th>Best rank</th><th>Source</th></tr></thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.keywordId}><td>{r.label}</td><td>{rank(r.summary?.bestRank ?? null)}</td><td>{r.source ?? ""}</td></tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
