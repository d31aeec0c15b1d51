// The add-app dialog: find an app by search or link, or start from a niche idea.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { api } from "../api";
import { toUiError, type UiError } from "../backend";
import { useAiStatus, useDispatch, useMarkets, useSearch, type Snapshot } from "../lib/queries";
import { compact, CONSOLE_NAMES, STORE_NAMES } from "../lib/format";
import {
  canLoadMore, localeChoices, nextLimit, ownAppGroups, packageFromInput, setupFields, type OwnApp, type SetupOptions,
} from "../lib/add-app";
import { providerName, type AiProviderStatus } from "../lib/setup";
import { describeError } from "../lib/errors";
import { toast } from "../lib/toasts";
import { uiStore, useUi } from "../lib/ui-state";
import { AppIcon, Button, Dialog, Segmented, Spinner } from "./kit";
import { MarketPicker } from "./MarketPicker";
import { ImportPanel } from "./ImportPanel";

type Tab = "search" | "link" | "idea" | "import";
type Kind = "mine" | "competitor";

interface FoundApp {
  id: string;
  name: string;
  developer?: string | null;
  iconUrl?: string | null;
  ratingCount?: number | null;
  installs?: number | null;
}

const UNRELEASED = "Not live on the store yet. You can add it now: keywords and listing drafts work, and ranks are tracked once it's released.";

// The user's own apps from the store's console accounts, and the package form on Google Play.
function OwnApps({ store, term, onAdd, busy, onAddAll }: {
  store: "apple" | "google"; term: string; busy: string | null;
  onAdd: (app: OwnApp) => void; onAddAll: (count: number) => void;
}) {
  const dispatch = useDispatch();
  const accounts = useQuery<{ id: string; store: string; label?: string | null }[], UiError>({
    queryKey: ["consoleAccounts"], queryFn: () => api.consoleAccounts(),
  });
  const forStore = (accounts.data ?? []).filter((a) => a.store === store);
  const apps = useQuery<OwnApp[], UiError>({
    queryKey: ["consoleApps", store], queryFn: () => api.consoleApps(store), enabled: forStore.length > 0,
  });
  const [pkg, setPkg] = useState("");
  const [pkgError, setPkgError] = useState<string | null>(null);
  const [account, setAccount] = useState("");
  const consoleName = CONSOLE_NAMES[store];
  const loading = accounts.isPending || (forStore.length > 0 && apps.isPending);
  if (loading) {
    return <ul className="results" aria-label="Loading your apps">{[0, 1, 2].map((i) => <li key={i} className="placeholder">Loading your apps</li>)}</ul>;
  }
  const failure = accounts.error ?? apps.error;
  if (failure) {
    return <p className="error">Couldn't load your apps from {consoleName}: {failure.message || "unknown error"}. Check the account in Settings › Store consoles.</p>;
  }
  if (forStore.length === 0) {
    return (
      <p className="muted">
        Connect {consoleName} to list your own apps here, with no typing.{" "}
        <Button variant="ghost" onClick={() => { uiStore.getState().setAddProject(false); uiStore.getState().openSettings("consoles"); }}>
          Connect {consoleName}
        </Button>
      </p>
    );
  }
  const groups = ownAppGroups(apps.data ?? [], term, forStore);
  const untracked = groups.flatMap((g) => g.apps).filter((a) => !a.tracked).length;
  const addPackage = async () => {
    const { packageName, error } = packageFromInput(pkg);
    if (error) return setPkgError(error);
    const accountId = account || forStore[0].id;
    const label = forStore.find((a) => a.id === accountId)?.label || "Developer account";
    try {
      await dispatch.send({ type: "console.packages.add", accountId, packageName });
      toast.success(`Added ${packageName} to ${label}`);
      setPkg("");
      setPkgError(null);
    } catch {
      // the dispatch hook showed the error
    }
  };
  return (
    <div className="own-apps">
      {groups.length > 0 ? (
        <>
          <header>
            <h3>Your apps</h3>
            <Button variant="ghost" disabled={untracked === 0} onClick={() => onAddAll(untracked)}>
              {untracked === 0 ? "All tracked" : `Add all (${untracked})`}
            </Button>
          </header>
          {groups.some((g) => g.apps.some((a) => a.released === false)) && <p className="muted">Unreleased: {UNRELEASED}</p>}
          {groups.map((g) => (
            <section key={g.id} aria-label={g.label}>
              <h4>{g.label}</h4>
              <ul className="results">
                {g.apps.map((a) => (
                  <li key={a.id}>
                    <AppIcon name={a.name} url={a.iconUrl} size={32} />
                    <span><strong>{a.name}</strong> <small>{a.bundleId}</small></span>
                    {a.released === false && <span className="tag" title={UNRELEASED}>Unreleased</span>}
                    {a.tracked ? <span className="tag">Tracked</span>
                      : <Button loading={busy === a.id} onClick={() => onAdd(a)}>Add</Button>}
                  </li>
                ))}
              </ul>
            </section>
          ))}
        </>
      ) : term.trim() === "" && <p className="muted">No apps in your {consoleName} account yet.</p>}
      {store === "google" && (
        <div className="package-form">
          <label className="field">
            <span>Add by package name</span>
            <input value={pkg} placeholder="com.example.app" onChange={(e) => setPkg(e.target.value)} />
            {pkgError && <small className="error" role="alert">{pkgError}</small>}
          </label>
          {forStore.length > 1 && (
            <select aria-label="Account" value={account || forStore[0].id} onChange={(e) => setAccount(e.target.value)}>
              {forStore.map((a) => <option key={a.id} value={a.id}>{a.label || "Developer account"}</option>)}
            </select>
          )}
          <Button loading={dispatch.pending} onClick={() => void addPackage()}>Add package</Button>
          <small className="muted">Google Play can't list a developer's apps, so new apps are added by package name.</small>
        </div>
      )}
    </div>
  );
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
  const [country, setCountry] = useState("us");
  const [limit, setLimit] = useState(10);
  const [searchTouched, setSearchTouched] = useState(false);
  const [showOptions, setShowOptions] = useState(false);
  const [options, setOptions] = useState<SetupOptions>({ mainLocale: "", brief: "", ai: "" });
  const marketList = (useMarkets(store).data as { country: string; name: string; listingLocales?: string[] }[] | undefined) ?? [];
  const ai = useAiStatus(false);
  const readyProviders = ((ai.data as AiProviderStatus[] | undefined) ?? []).filter((p) => p.ready);
  const close = () => uiStore.getState().setAddProject(false);

  useEffect(() => {
    const t = setTimeout(() => setDebounced(term.trim()), 300);
    return () => clearTimeout(t);
  }, [term]);
  useEffect(() => setLimit(10), [store, country, debounced]);
  const search = useSearch(store, country, debounced, limit, tab === "search" && debounced.length >= 2);
  const found = (search.data as FoundApp[] | undefined) ?? [];
  const more = nextLimit(limit);
  const extra = setupFields(options);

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
    void add("link", { type: "project.add", store, appIdOrUrl: value, kind, ...chosen, ...extra }, appIdOf(value));
  };

  const marketsLine = (
    <div className="markets-line">
      <span>Tracking {markets.length} markets</span>
      <Button variant="ghost" onClick={() => setShowMarkets(!showMarkets)}>{showMarkets ? "Hide markets" : "Change markets"}</Button>
      {showMarkets && <MarketPicker store={store} label={`${STORE_NAMES[store]} markets`} value={markets} onChange={setMarkets} />}
    </div>
  );
  const setupOptions = (
    <div className="setup-options">
      <Button variant="ghost" onClick={() => setShowOptions(!showOptions)}>Setup options</Button>
      {showOptions && (
        <>
          <label className="field">
            <span>Main listing language</span>
            <select value={options.mainLocale} onChange={(e) => setOptions({ ...options, mainLocale: e.target.value })}>
              <option value="">Automatic (from the main market)</option>
              {localeChoices(marketList, markets).map((l) => <option key={l} value={l}>{l}</option>)}
            </select>
            <small className="muted">Rurorad Edodev writes this language first, then localizes the rest.</small>
          </label>
          <label className="field">
            <span>Product notes (optional)</span>
            <textarea rows={3} maxLength={4000} value={options.brief} onChange={(e) => setOptions({ ...options, brief: e.target.value })}
              placeholder="What the app does, who it is for, what is coming. Every brainstorm and audit uses it." />
          </label>
          <label className="field">
            <span>AI for the first keywords</span>
            <select value={options.ai} onChange={(e) => setOptions({ ...options, ai: e.target.value })}>
              <option value="">The selected AI</option>
              {readyProviders.map((p) => <option key={p.id} value={p.id}>{providerName(p)}</option>)}
            </select>
          </label>
        </>
      )}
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
            <input data-autofocus value={term} placeholder="App name, developer, or a keyword" onChange={(e) => setTerm(e.target.value)}
              onFocus={() => setSearchTouched(true)} />
          </label>
          <label className="field">
            <span>Country</span>
            <select value={country} onChange={(e) => setCountry(e.target.value)}>
              {(marketList.length > 0 ? marketList : [{ country: "us", name: "United States" }]).map((m) => (
                <option key={m.country} value={m.country}>{m.name}</option>
              ))}
            </select>
          </label>
          {marketsLine}
          {setupOptions}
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
                  <small>{app.developer || "Unknown developer"}, {compact(app.ratingCount ?? 0)} ratings
                    {app.installs ? `, ${compact(app.installs)}+ installs` : ""}</small></span>
                <Button loading={busy === app.id}
                  onClick={() => void add(app.id, { type: "project.add", store, appIdOrUrl: app.id, kind, ...chosen, ...extra }, app.id)}>Add</Button>
              </li>
            ))}
          </ul>
          {more !== null && canLoadMore(found.length, limit) && (
            <Button variant="ghost" loading={search.isFetching} onClick={() => setLimit(more)}>Load more</Button>
          )}
          {searchTouched && (
            <OwnApps store={store} term={term} busy={busy}
              onAdd={(app) => void add(app.id, { type: "project.add", store, appIdOrUrl: app.id, kind: "mine", ...chosen, ...extra }, app.id)}
              onAddAll={() => void add("all", { type: "project.addAll", store }, undefined, "Adding your apps")} />
          )}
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
          {setupOptions}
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
        <ImportPanel busy={busy === "import"} onError={setError}
          onImport={(c) => void add("import", { type: "import.file", path: c.path, format: c.format }, undefined, `Importing ${c.fileName}`)} />
      )}
      {error && <p className="error" role="alert">{error}</p>}
    </Dialog>
  );
}
