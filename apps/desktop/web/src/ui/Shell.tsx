// The app shell: sidebar, the current view, the palette and the add-app dialog, and the
// keyboard shortcuts.
import { Bell, Bot, Briefcase, LayoutDashboard, ListChecks, Loader2, MessageSquare, PanelLeftClose, PanelLeftOpen, Plus, Search, Settings as Gear, Sparkles, Grid2x2, RefreshCw, Apple, Play } from "lucide-react";
import { useEffect, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import type { UiError } from "../backend";
import type { Project, Snapshot } from "../lib/queries";
import { useDispatch } from "../lib/queries";
import { toast } from "../lib/toasts";
import { sidebarGroups, updateButton, type UpdateStatus } from "../lib/sidebar";
import { STORE_NAMES, type Store } from "../lib/format";
import { isTabView, tabsFor } from "../lib/tabs";
import { uiStore, useUi, type View } from "../lib/ui-state";
import { AddAppDialog } from "./AddAppDialog";
import { FeedbackDialog } from "./FeedbackDialog";
import { AppPage } from "./AppPage";
import { AppIcon, Logo, modalOpen } from "./kit";
import { Palette } from "./Palette";
import { SettingsView } from "./Settings";
import { CommandView } from "./CommandView";

const SIDEBAR_KEY = "vorlaquin.sidebar";

function readCollapsed(): boolean {
  try {
    return localStorage.getItem(SIDEBAR_KEY) === "collapsed";
  } catch {
    console.warn("Saved sidebar state unavailable");
    return false;
  }
}

// Opening an app from any list: its store, its selection, and the rankings unless a tab is shown.
export function openApp(project: Project) {
  const ui = uiStore.getState();
  ui.setStore(project.store);
  ui.selectProject(project.id, project.store);
  if (!isTabView(uiStore.getState().view)) ui.go("rankings");
}

export function currentProjects(snapshot: Snapshot, store: Store): Project[] {
  return (snapshot.projects ?? []).filter((p) => p.store === store).sort((a, b) => a.order - b.order);
}

function AppRow({ project, selected, onPage }: { project: Project; selected: boolean; onPage: boolean }) {
  return (
    <li className="app-item">
      <button type="button" className={selected ? "app-row selected" : "app-row"} aria-current={selected && onPage ? "page" : undefined}
        onClick={() => openApp(project)}>
        <AppIcon name={project.name} url={project.iconUrl} />
        <span className="blur-sensitive">{project.name}</span>
        {project.busy && <Loader2 className="spin" size={12} aria-label={`Checking ${project.name}`} />}
      </button>
    </li>
  );
}

function checkAllText(n: number, prefix: string) {
  return `${prefix} ${n} ${n === 1 ? "app" : "apps"}`;
}

function CheckAll({ snapshot }: { snapshot: Snapshot }) {
  const dispatch = useDispatch({ silent: true });
  const [running, setRunning] = useState(false);
  const due = (snapshot.projects ?? []).filter((p) => !p.busy && (p.keywordCount ?? 0) > 0);
  const title = due.length === 0 ? "Nothing to check: no app has phrases yet, or all are being checked"
    : checkAllText(due.length, "Queue a rank check for");
  const run = async () => {
    if (running || due.length === 0) return;
    setRunning(true);
    const results = await Promise.allSettled(due.map((p) => dispatch.send({ type: "check.run", projectId: p.id })));
    setRunning(false);
    const failedCount = results.filter((r) => r.status === "rejected").length;
    if (failedCount > 0) toast.error(`Couldn't queue ${failedCount} of ${due.length} rank checks`);
    else toast.success(checkAllText(due.length, "Checking ranks for"));
  };
  return (
    <li>
      <button type="button" className="nav" title={title} aria-disabled={due.length === 0 || running} onClick={() => void run()}>
        {running ? <Loader2 className="spin" size={16} /> : <RefreshCw size={16} />} <span>Check all apps</span>
      </button>
    </li>
  );
}

function UpdateButton() {
  const status = useQuery<UpdateStatus, UiError>({ queryKey: ["updates"], queryFn: () => api.updateStatus<UpdateStatus>() });
  const dispatch = useDispatch();
  if (!status.data) return null;
  const b = updateButton(status.data);
  const click = () => {
    if (b.click === "settings") uiStore.getState().openSettings("updates");
    else if (b.click) void dispatch.send({ type: b.click === "install" ? "updates.install" : "updates.check" }).catch(() => {});
  };
  return (
    <button type="button" className={b.highlighted ? "nav update on" : "nav update"} title={b.title} aria-label={b.aria}
      disabled={b.click === null || dispatch.pending} onClick={click}>
      {b.label}
    </button>
  );
}

function Sidebar({ snapshot }: { snapshot: Snapshot }) {
  const [collapsed, setCollapsed] = useState(readCollapsed);
  const [filter, setFilter] = useState("");
  const ui = useUi((s) => s);
  const all = snapshot.projects ?? [];
  const selectedId = ui.projectByStore[ui.store];
  const onPage = isTabView(ui.view);
  const jobsRunning = (snapshot.jobs ?? []).filter((j) => j.status === "running" || j.status === "queued").length;
  const groups = sidebarGroups(all, filter);
  const alerts = useQuery<{ read?: boolean }[], UiError>({ queryKey: ["alerts"], queryFn: () => api.alerts<{ read?: boolean }[]>() });
  const unread = Array.isArray(alerts.data) ? alerts.data.filter((a) => !a.read).length : 0;

  const toggle = () => {
    const next = !collapsed;
    setCollapsed(next);
    try {
      localStorage.setItem(SIDEBAR_KEY, next ? "collapsed" : "open");
    } catch {
      console.warn("Couldn't save the sidebar state; it lasts for this session");
    }
  };
  useEffect(() => {
    const onToggle = () => toggle();
    window.addEventListener("vorlaquin:toggle-sidebar", onToggle);
    return () => window.removeEventListener("vorlaquin:toggle-sidebar", onToggle);
  });

  const nav = (view: View, label: string, Icon: typeof Bell, badge?: number, noun?: string, title?: string) => (
    <li key={view}>
      <button type="button" className={ui.view === view ? "nav on" : "nav"} title={title} onClick={() => ui.go(view)}>
        <Icon size={16} className={Icon === Loader2 ? "spin" : undefined} /> <span>{label}</span>
        {badge ? <span className="badge" aria-label={`${label} ${badge} ${noun ?? ""}`.trim()}>{badge > 9 ? "9+" : badge}</span> : null}
      </button>
    </li>
  );

  return (
    <aside className={collapsed ? "sidebar collapsed" : "sidebar"}>
      <div className="sidebar-top">
        <button type="button" className="icon" onClick={toggle} aria-label={collapsed ? "Show sidebar" : "Hide sidebar"}
          title={collapsed ? "Show sidebar (⌘\\)" : "Hide sidebar (⌘\\)"}>
          {collapsed ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
        </button>
        <Logo size={22} /> <strong>Vorlaquin</strong>
      </div>
      <div className="sidebar-body" {...(collapsed ? { inert: "" } : {})}>
        <button type="button" className="search" aria-label="Search and commands" title="Search and commands (⌘K)"
          onClick={() => ui.setPalette(true)}>
          <Search size={14} /> Search <kbd>⌘K</kbd>
        </button>
        <ul>
          {nav("dashboard", "Dashboard", LayoutDashboard)}
          {nav("actions", "Actions", ListChecks)}
          {nav("insights", "Review insights", MessageSquare)}
          {nav("projects", "All apps", Grid2x2)}
          <CheckAll snapshot={snapshot} />
        </ul>
        {groups.filtered && (
          <input className="filter" placeholder="Filter apps" aria-label="Filter apps" value={filter} onChange={(e) => setFilter(e.target.value)} />
        )}
        {groups.pairs.length > 0 && (
          <section className="app-group" aria-label="Both stores">
            <header><h3>Both stores</h3></header>
            <ul>
              {groups.pairs.map((pair) => {
                const here = pair[ui.store];
                const other = ui.store === "apple" ? pair.google : pair.apple;
                return (
                  <li key={pair.apple.id} className="pair-row">
                    <AppRow project={here} selected={here.id === selectedId} onPage={onPage} />
                    <button type="button" className="icon" aria-label={`Open the ${STORE_NAMES[other.store]} version`}
                      title={STORE_NAMES[other.store]} onClick={() => openApp(other)}>
                      {other.store === "apple" ? <Apple size={12} /> : <Play size={12} />}
                    </button>
                  </li>
                );
              })}
            </ul>
          </section>
        )}
        {(["apple", "google"] as Store[]).map((store) => (
          <section key={store} className="app-group" aria-label={STORE_NAMES[store]}>
            <header>
              <h3>{STORE_NAMES[store]}</h3>
              <button type="button" className="icon" aria-label={store === "apple" ? "Add an App Store app" : "Add a Google Play app"}
                onClick={() => { ui.setStore(store); ui.setAddProject(true); }}>
                <Plus size={14} />
              </button>
            </header>
            <ul>
              {groups[store].map((p) => (
                <AppRow key={p.id} project={p} selected={store === ui.store && p.id === selectedId} onPage={onPage} />
              ))}
            </ul>
          </section>
        ))}
        <ul>
          <li>
            <button type="button" className="nav" title="Assistant (⌘J)" onClick={() => ui.setAssistant(!ui.assistantOpen)}>
              <Bot size={16} /> <span>Assistant</span> <kbd>⌘J</kbd>
            </button>
          </li>
          {nav("alerts", "Rank alerts", Bell, unread, "unread")}
          {nav("jobs", "Jobs", jobsRunning > 0 ? Loader2 : Briefcase, jobsRunning, "running",
            jobsRunning > 0 ? `Jobs: ${jobsRunning} running` : undefined)}
          <li>
            <button type="button" className={ui.view === "settings" ? "nav on" : "nav"} title="Settings (⌘,)" onClick={() => ui.go("settings")}>
              <Gear size={16} /> <span>Settings</span> <kbd>⌘,</kbd>
            </button>
          </li>
          <li>
            <button type="button" className="nav" onClick={() => ui.setFeedback(true)}>
              <Sparkles size={16} /> <span>Send feedback</span>
            </button>
          </li>
        </ul>
        <UpdateButton />
      </div>
    </aside>
  );
}

const GLOBAL_VIEWS: Record<string, { title: string; command: string }> = {
  dashboard: { title: "Dashboard", command: "get_dashboard" },
  actions: { title: "Actions", command: "get_actions" },
  insights: { title: "Review insights", command: "get_review_insights" },
  alerts: { title: "Rank alerts", command: "list_alerts" },
};

function JobsView({ snapshot }: { snapshot: Snapshot }) {
  const jobs = snapshot.jobs ?? [];
  return (
    <section className="panel">
      <h1>Jobs</h1>
      {jobs.length === 0 ? <p className="muted">No jobs yet.</p> : (
        <ul>{jobs.map((j) => <li key={j.id}>{j.label ?? j.kind} <small>{j.status}</small></li>)}</ul>
      )}
    </section>
  );
}

export function Shell({ snapshot }: { snapshot: Snapshot }) {
  const view = useUi((s) => s.view);
  const store = useUi((s) => s.store);
  const paletteOpen = useUi((s) => s.paletteOpen);
  const addOpen = useUi((s) => s.addProjectOpen);
  const feedbackOpen = useUi((s) => s.feedbackOpen);
  const selected = useUi((s) => s.projectByStore[s.store]);
  const projects = currentProjects(snapshot, store);
  const current = projects.find((p) => p.id === selected) ?? projects[0] ?? null;

  useEffect(() => {
    if (current && current.id !== selected) uiStore.getState().selectProject(current.id, store);
  }, [current, selected, store]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.metaKey || e.ctrlKey)) return;
      const ui = uiStore.getState();
      const k = e.key.toLowerCase();
      if (k === "k") {
        e.preventDefault();
        if (!modalOpen()) ui.setPalette(true);
      } else if (k === "j") {
        e.preventDefault();
        ui.setAssistant(!ui.assistantOpen);
      } else if (k === "\\") {
        e.preventDefault();
        window.dispatchEvent(new Event("vorlaquin:toggle-sidebar"));
      } else if (k === "," && !e.shiftKey && !e.altKey) {
        e.preventDefault();
        ui.go("settings");
      } else if (/^[0-9]$/.test(k) && !e.shiftKey && !e.altKey && current) {
        const tab = tabsFor(current.kind).find((t) => t.key === k);
        if (tab) {
          e.preventDefault();
          if (!modalOpen()) ui.go(tab.view);
        }
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [current]);

  let body;
  if (isTabView(view)) body = <AppPage snapshot={snapshot} project={current} />;
  else if (view === "settings") body = <SettingsView snapshot={snapshot} />;
  else if (view === "jobs") body = <JobsView snapshot={snapshot} />;
  else if (GLOBAL_VIEWS[view]) body = <CommandView {...GLOBAL_VIEWS[view]} />;
  else body = <CommandView title="All apps" command="get_dashboard" />;

  return (
    <div className="shell">
      <Sidebar snapshot={snapshot} />
      <main className="view">{body}</main>
      {paletteOpen && <Palette snapshot={snapshot} current={current} />}
      {addOpen && <AddAppDialog snapshot={snapshot} />}
      {feedbackOpen && <FeedbackDialog />}
    </div>
  );
}
