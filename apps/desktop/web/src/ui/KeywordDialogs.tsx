// The keywords tab's dialogs for adding phrases from elsewhere: popular searches and a file.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import { toUiError, type UiError } from "../backend";
import type { Board } from "../lib/board";
import { describeError } from "../lib/errors";
import { normalizeKeyword } from "../lib/keywords";
import { useDispatch, type Project } from "../lib/queries";
import { toast } from "../lib/toasts";
import { Button, Dialog, Spinner } from "./kit";
import { ImportPanel } from "./ImportPanel";

interface PopularAnswer { supported?: boolean; searches: { phrase: string; position: number; tracked?: boolean }[] }

export function PopularSearchesDialog({ project, board, onClose }: { project: Project; board: Board; onClose: () => void }) {
  const dispatch = useDispatch();
  const markets = board.markets ?? [];
  const [seed, setSeed] = useState("");
  const [country, setCountry] = useState(board.project?.mainMarket ?? project.mainMarket ?? markets[0]?.country ?? "us");
  const [asked, setAsked] = useState("");
  const [added, setAdded] = useState<string[]>([]);
  const popular = useQuery<PopularAnswer, UiError>({
    queryKey: ["popular", project.store, country, asked, project.id],
    queryFn: () => api.popularSearches<PopularAnswer>({ store: project.store, country, seed: asked, projectId: project.id }),
    enabled: asked !== "",
    staleTime: 10 * 60_000,
  });
  const track = async (phrase: string) => {
    try {
      await dispatch.send({ type: "keyword.add", projectId: project.id, label: normalizeKeyword(phrase), localize: false, section: "idea" });
      setAdded([...added, phrase]);
    } catch {
      // the dispatch hook showed the error
    }
  };
  return (
    <Dialog title="Popular searches" onClose={onClose}
      description="Phrases the App Store suggests while people type, most searched first. Track the ones that fit your app.">
      <div className="keyword-tools">
        <input aria-label="Seed word" placeholder="e.g. sleep" maxLength={60} value={seed} onChange={(e) => setSeed(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && setAsked(seed.trim())} />
        <select aria-label="Market" value={country} onChange={(e) => setCountry(e.target.value)}>
          {markets.map((m) => <option key={m.country} value={m.country}>{m.name}</option>)}
        </select>
        <Button variant="primary" disabled={seed.trim() === ""} onClick={() => setAsked(seed.trim())}>Look up</Button>
      </div>
      {popular.isFetching && <Spinner label="Looking up" />}
      {popular.isError && <p className="error" role="alert">{describeError(popular.error)}</p>}
      <ul className="results">
        {(popular.data?.searches ?? []).map((s) => (
          <li key={s.phrase}>
            <span>{s.phrase}</span>
            {s.tracked || added.includes(s.phrase) ? <span className="tag">Tracked</span>
              : <Button onClick={() => void track(s.phrase)}>Track</Button>}
          </li>
        ))}
      </ul>
    </Dialog>
  );
}

export function ImportKeywordsDialog({ project, onClose }: { project: Project; onClose: () => void }) {
  const dispatch = useDispatch({ silent: true });
  const [error, setError] = useState<string | null>(null);
  return (
    <Dialog title={`Import keywords into ${project.name}`} onClose={onClose}
      description="Phrases from a CSV or an Astro export are added as keywords and checked in every tracked market. Astro popularity numbers are also handed to the AI as evidence when it suggests phrases or drafts listings.">
      <ImportPanel busy={dispatch.pending} onError={setError} onImport={(c) => {
        dispatch.send({ type: "import.file", path: c.path, format: c.format, projectId: project.id, store: project.store }).then(
          () => {
            toast.success(`Importing ${c.fileName} into ${project.name}`);
            onClose();
          },
          (e) => setError(toUiError(e).message || "Couldn't import that file."),
        );
      }} />
      {error && <p className="error" role="alert">{error}</p>}
    </Dialog>
  );
}
