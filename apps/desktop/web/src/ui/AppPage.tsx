// The page of one app: header, tab strip and the open tab.
import { useEffect, useState } from "react";
import type { Project, Snapshot } from "../lib/queries";
import { useDispatch } from "../lib/queries";
import { ago, CONSOLE_NAMES, KIND_NAMES, STORE_NAMES } from "../lib/format";
import { api } from "../api";
import { toUiError } from "../backend";
import { describeError } from "../lib/errors";
import { consolePageUrl, storePageUrl } from "../lib/links";
import { toast } from "../lib/toasts";
import { tabsFor, validTab } from "../lib/tabs";
import { uiStore, useUi, type View } from "../lib/ui-state";
import { AppIcon, Button, Empty, HeaderSlot } from "./kit";
import { KeywordsTab } from "./KeywordsTab";
import { RankingsTab } from "./RankingsTab";
import { CommandView } from "./CommandView";

const TAB_COMMANDS: Record<string, string> = {
  overview: "get_app_insights", audit: "get_audit", studio: "get_optimizer", screenshots: "get_screenshots",
  pricing: "get_pricing", promote: "get_apple_ads", analytics: "get_analytics", reviews: "get_reviews",
  appSettings: "get_optimizer",
};

function CheckStatus({ project }: { project: Project }) {
  const [, tick] = useState(0);
  useEffect(() => {
    const t = setInterval(() => tick((n) => n + 1), 30_000);
    return () => clearInterval(t);
  }, []);
  if (project.busy) return <span className="muted">Checking ranks…</span>;
  return <span className="muted">{project.checkedAt ? `Checked ${ago(project.checkedAt)}` : "Not checked yet"}</span>;
}

function OpenMenu({ project }: { project: Project }) {
  const store = storePageUrl(project);
  const consoleUrl = consolePageUrl(project);
  if (!store && !consoleUrl) return null;
  const open = (url: string) => void api.openExternal(url).catch((e) => toast.error(describeError(toUiError(e))));
  const copy = () => {
    if (!store) return;
    navigator.clipboard.writeText(store).then(
      () => toast.success("Store link copied"),
      () => toast.error("Couldn't copy. Your system blocked clipboard access."),
    );
  };
  return (
    <details className="menu">
      <summary>Open</summary>
      <div role="menu">
        {store && <button type="button" role="menuitem" onClick={() => open(store)}>{STORE_NAMES[project.store]} page</button>}
        {consoleUrl && <button type="button" role="menuitem" onClick={() => open(consoleUrl)}>{CONSOLE_NAMES[project.store]}</button>}
        {store && <button type="button" role="menuitem" onClick={copy}>Copy store link</button>}
      </div>
    </details>
  );
}

export function AppPage({ snapshot, project }: { snapshot: Snapshot; project: Project | null }) {
  const view = useUi((s) => s.view);
  const store = useUi((s) => s.store);
  const dispatch = useDispatch();
  const [slot, setSlot] = useState<HTMLElement | null>(null);
  const tab = project ? validTab(view, project.kind) : view;

  useEffect(() => {
    if (project && tab !== view) uiStore.getState().go(tab as View);
  }, [project, tab, view]);

  if (!snapshot.projects) return <p role="status">Loading</p>;
  if (!project) {
    return (
      <Empty title={`Add your first ${STORE_NAMES[store]} app`}
        text="Add your own app, a rival, or a niche idea. Vorlaquin then checks where it ranks for each phrase in every market you pick.">
        <Button variant="primary" onClick={() => uiStore.getState().setAddProject(true)}>Add app</Button>
      </Empty>
    );
  }
  const kind = project.kind ?? "mine";
  return (
    <div className="app-page">
      <header className="app-header">
        <AppIcon name={project.name} url={project.iconUrl} size={36} />
        <div>
          <h1 className="blur-sensitive">{project.name}</h1>
          <p className="muted">
            {STORE_NAMES[project.store]}
            {kind !== "mine" && <> · {KIND_NAMES[kind]}</>}
            {project.developer && <> · <span className="blur-sensitive">{project.developer}</span></>}
          </p>
        </div>
        <span className="spacer" />
        <CheckStatus project={project} />
        <OpenMenu project={project} />
        {tab === "audit" && (
          <Button loading={dispatch.pending}
            onClick={() => void dispatch.send({ type: "audit.run", projectId: project.id }).catch(() => {})}>Run audit</Button>
        )}
        <span className="header-actions" ref={setSlot} />
      </header>
      <div role="tablist" aria-label="App sections" className="tabs">
        {tabsFor(kind).map((t) => (
          <button key={t.view} type="button" role="tab" aria-selected={t.view === tab} className={t.view === tab ? "on" : ""}
            title={t.key ? `${t.label} (⌘${t.key})` : undefined} onClick={() => uiStore.getState().go(t.view)}>
            {t.label}
          </button>
        ))}
      </div>
      <HeaderSlot.Provider value={slot}>
      <div className="tab-panel" key={project.id}>
        {tab === "rankings" && <RankingsTab project={project} />}
        {tab === "keywords" && <KeywordsTab project={project} />}
        {tab !== "rankings" && tab !== "keywords" && (
          <CommandView title={tabsFor(kind).find((t) => t.view === tab)?.label ?? tab} command={TAB_COMMANDS[tab] ?? "get_optimizer"} />
        )}
      </div>
      </HeaderSlot.Provider>
    </div>
  );
}
