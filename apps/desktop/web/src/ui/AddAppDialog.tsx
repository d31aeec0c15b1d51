// The add-app dialog: find an app by search or link, or start from a niche idea.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { api } from "../api";
import { toUiError } from "../backend";
import { useDispatch, useSearch, type Snapshot } from "../lib/queries";
import { compact, STORE_NAMES } from "../lib/format";
import { describeError } from "../lib/errors";
import { toast } from "../lib/toasts";
import { uiStore, useUi } from "../lib/ui-state";
import { AppIcon, Button, Dialog, Segmented, Spinner } from "./kit";
import { MarketPicker } from "./MarketPicker";

type Tab = "search" | "link" | "idea" | "import";
type Kind = "mine" | "competitor";

interface FoundApp {
  id: string;
  name: string;
  developer?: string | null;
  iconUrl?: string | null;
  ratingCount?: number | null;
}

const LINK_EXAMPLES = {
  apple: "https://apps.apple.com/us/app/example/id123456789",
  google: "https://play.google.com/store/apps/details?id=com.example.app",
};

export function AddAppDialog({ snapshot }: { snapshot: Snapshot }) {
  const store = useUi((s) => s.store);
  const client = useQueryClient();
  const dispatch = useDispatch({ silent: true });
  const [tab, setTab] = useState<Tab>("search");
  const [kind, setKind] = useState<Kind>("mine");
  const [markets, setMarkets] = useState<string[]>(snapshot.settings?.defaultMarkets?.[store] ?? []);
  // Without a choice the program's default markets apply.
  const chosen = markets.length > 0 ? { markets } : {};
  const [showMarkets, setShowMarkets] = useState(false);
  const [link, setLink] = useState("");
  const [idea, setIdea] = useState("");
  const [term, setTerm] = useState("");
  const [debounced, setDebounced] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const close = () => uiStore.getState().setAddProject(false);

  useEffect(() => {
    const t = setTimeout(() => setDebounced(term.trim()), 300);
    return () => clearTimeout(t);
  }, [term]);
  const search = useSearch(store, "us", debounced, 10, tab === "search" && debounced.length >= 2);
  const found = (search.data as FoundApp[] | undefined) ?? [];

  const add = async (which: string, action: Record<string, unknown> & { type: string }, appId?: string, success?: string) => {
    setBusy(which);
    setError(null);
    const before = new Set((snapshot.projects ?? []).map((p) => p.id));
    try {
      await dispatch.send(action);
      const fresh = await api.snapshot<Snapshot>();
      client.setQueryData(["snapshot"], fresh);
      const mine = (fresh.projects ?? []).filter((p) => p.store === store);
      const added = mine.find((p) => appId && p.appId === appId) ?? mine.filter((p) => !before.has(p.id)).pop();
      const ui = uiStore.getState();
      if (added) ui.selectProject(added.id, store);
      close();
      ui.go("rankings");
      toast.success(success ?? "App added. First rank check is running.");
    } catch (e) {
      const message = describeError(toUiError(e)) || "Couldn't add that app.";
      setError(message);
      if (which !== "link" && which !== "idea") toast.error(message);
    } finally {
      setBusy(null);
    }
  };

  const appIdOf = (text: string) => {
    const apple = /id(\d+)/.exec(text) ?? /^(\d+)$/.exec(text);
    if (store === "apple" && apple) return apple[1];
    const google = /[?&]id=([^&]+)/.exec(text);
    return google ? decodeURIComponent(google[1]) : text;
  };

  const addLink = () => {
    const value = link.trim();
    if (value === "") return setError("Paste a store link or an app ID first.");
    void add("link", { type: "project.add", store, appIdOrUrl: value, kind, ...chosen }, appIdOf(value));
  };

  const marketsLine = (
    <div className="markets-line">
      <span>Tracking {markets.length} markets</span>
      <Button variant="ghost" onClick={() => setShowMarkets(!showMarkets)}>{showMarkets ? "Hide markets" : "Change markets"}</Button>
      {showMarkets && <MarketPicker store={store} label={`${STORE_NAMES[store]} markets`} value={markets} onChange={setMarkets} />}
    </div>
  );
  const kindChoice = (
    <Segmented label="This app is" value={kind} onChange={setKind}
      options={[{ value: "mine", label: "My app" }, { value: "competitor", label: "A rival" }]} />
  );

  return (
    <Dialog wide title={`Add to ${STORE_NAMES[store]}`} onClose={close}
      description="Track your own app, watch a rival, or explore a niche before you build.">
      <div role="tablist" aria-label="How to add" className="tabs">
        {([["search", "Search"], ["link", "Paste link"], ["idea", "Niche idea"], ["import", "Import file"]] as [Tab, string][]).map(([id, label]) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} className={tab === id ? "on" : ""}
            onClick={() => { setTab(id); setError(null); }}>{label}</button>
        ))}
      </div>
      {tab === "search" && (
        <div>
          {kindChoice}
          <label className="field">
            <span>{store === "apple" ? "Search the App Store" : "Search Google Play"}</span>
            <input data-autofocus value={term} placeholder="App name, developer, or a keyword" onChange={(e) => setTerm(e.target.value)} />
          </label>
          {marketsLine}
          {search.isFetching && found.length === 0 && <Spinner label="Searching" />}
          {search.isError && <p className="error" role="alert">{describeError(search.error)}</p>}
          {search.isSuccess && found.length === 0 && (
            <p className="muted">No apps match “{debounced}” in {STORE_NAMES[store]}. Try the app's exact name or paste its link.</p>
          )}
          <ul className="results">
            {found.map((app) => (
              <li key={app.id}>
                <AppIcon name={app.name} url={app.iconUrl} size={32} />
                <span><strong>{app.name}</strong>
                  <small>{app.developer || "Unknown developer"}, {compact(app.ratingCount ?? 0)} ratings</small></span>
                <Button loading={busy === app.id}
                  onClick={() => void add(app.id, { type: "project.add", store, appIdOrUrl: app.id, kind, ...chosen }, app.id)}>Add</Button>
              </li>
            ))}
          </ul>
        </div>
      )}
      {tab === "link" && (
        <div>
          {kindChoice}
          <label className="field">
            <span>Store link or app ID</span>
            <input data-autofocus value={link} placeholder={LINK_EXAMPLES[store]} onChange={(e) => setLink(e.target.value)}
              onKeyDown={(e) => e.key === "Enter" && addLink()} />
            <small className="muted">The link's country becomes the main market.</small>
          </label>
          {marketsLine}
          <Button variant="primary" loading={busy === "link"} onClick={addLink}>Add app</Button>
        </div>
      )}
      {tab === "idea" && (
        <div>
          <label className="field">
            <span>Describe the niche</span>
            <textarea rows={4} value={idea} onChange={(e) => setIdea(e.target.value)}
              placeholder="A gentle habit tracker for adults with ADHD, no streak guilt, with a body-doubling timer." />
            <small className="muted">We'll draft 15–25 phrases and check them in every market you pick.</small>
          </label>
          {marketsLine}
          <Button variant="primary" loading={busy === "idea"} onClick={() => {
            const brief = idea.trim();
            if (brief.length < 8) return setError("Describe the niche in a sentence or two.");
            void add("idea", { type: "project.brainstorm", store, brief, ...chosen }, undefined, "Idea added. Drafting keywords now.");
          }}>Explore this niche</Button>
        </div>
      )}
      {tab === "import" && (
        <div className="dropzone">
          <p>Drop a CSV or Astro export</p>
          <small className="muted">Needs a keyword column. An app column creates one app per name.</small>
        </div>
      )}
      {error && <p className="error" role="alert">{error}</p>}
    </Dialog>
  );
}
