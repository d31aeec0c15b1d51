// The command palette: screens, actions and apps, filtered as the user types.
import { useMemo, useState } from "react";
import type { Project, Snapshot } from "../lib/queries";
import { useDispatch } from "../lib/queries";
import { STORE_NAMES } from "../lib/format";
import { filterPalette, type PaletteItem } from "../lib/palette";
import { TABS } from "../lib/tabs";
import { uiStore, type View } from "../lib/ui-state";
import { Dialog } from "./kit";
import { openApp } from "./Shell";

function readTheme(): string | null {
  try {
    return localStorage.getItem("vorlaquin.theme");
  } catch {
    return null;
  }
}

export function Palette({ snapshot, current }: { snapshot: Snapshot; current: Project | null }) {
  const [query, setQuery] = useState("");
  const [at, setAt] = useState(0);
  const dispatch = useDispatch();
  const ui = uiStore.getState();
  const close = () => ui.setPalette(false);

  const items = useMemo(() => {
    const other = ui.store === "apple" ? "google" : "apple";
    const dark = readTheme() === "dark";
    const go = (view: View) => () => ui.go(view);
    const list: PaletteItem[] = [{ id: "add", label: "Add app", run: () => ui.setAddProject(true) }];
    if (current) {
      list.push({ id: "check", label: `Check ranks for ${current.name}`,
        run: () => void dispatch.send({ type: "check.run", projectId: current.id }).catch(() => {}) });
    }
    list.push(
      { id: "store", label: `Switch to ${STORE_NAMES[other]}`, run: () => ui.setStore(other) },
      { id: "theme", label: dark ? "Use light theme" : "Use dark theme",
        run: () => void dispatch.send({ type: "settings.save", settings: { theme: dark ? "light" : "dark" } }).catch(() => {}) },
      { id: "assistant", label: "Open the assistant", hint: "⌘J", run: () => ui.setAssistant(true) },
      ...TABS.map((t) => ({ id: `tab-${t.view}`, label: `Go to ${t.label}`, hint: t.key ? `⌘${t.key}` : undefined, run: go(t.view) })),
      { id: "dashboard", label: "Go to Dashboard", run: go("dashboard") },
      { id: "actions", label: "Go to Actions", run: go("actions") },
      { id: "insights", label: "Go to Review insights", run: go("insights") },
      { id: "projects", label: "Go to All apps", run: go("projects") },
      { id: "alerts", label: "Go to Rank alerts", run: go("alerts") },
      { id: "jobs", label: "Go to Jobs", run: go("jobs") },
      { id: "settings", label: "Open Settings", hint: "⌘,", run: go("settings") },
    );
    const projects = [...(snapshot.projects ?? [])].sort((a, b) =>
      STORE_NAMES[a.store].localeCompare(STORE_NAMES[b.store]) || a.order - b.order);
    for (const p of projects) list.push({ id: `p-${p.id}`, label: p.name, hint: STORE_NAMES[p.store], run: () => openApp(p) });
    return list;
  }, [snapshot, current, ui, dispatch]);

  const shown = filterPalette(items, query, (draft) => ui.setAssistant(true, draft));
  const run = (item: PaletteItem | undefined) => {
    if (!item) return;
    close();
    item.run();
  };

  return (
    <Dialog title="Search and commands" onClose={close}>
      <input data-autofocus className="palette-input" value={query} aria-label="Search and commands"
        placeholder="Jump to a screen, run an action, or type / for the assistant"
        onChange={(e) => { setQuery(e.target.value); setAt(0); }}
        onKeyDown={(e) => {
          if (e.key === "ArrowDown") { e.preventDefault(); setAt(Math.min(at + 1, shown.length - 1)); }
          else if (e.key === "ArrowUp") { e.preventDefault(); setAt(Math.max(at - 1, 0)); }
          else if (e.key === "Enter") { e.preventDefault(); run(shown[at]); }
        }} />
      <ul className="palette-list" role="listbox">
        {shown.length === 0 && <li className="muted">Nothing matches. Try / for assistant commands.</li>}
        {shown.map((item, i) => (
          <li key={item.id} role="option" aria-selected={i === at} className={i === at ? "on" : ""}
            onMouseEnter={() => setAt(i)} onClick={() => run(item)}>
            <span>{item.label}</span>{item.hint && <small>{item.hint}</small>}
          </li>
        ))}
      </ul>
      <p className="palette-foot muted">↑↓ to move · ↵ to run · / for assistant commands · esc to close</p>
    </Dialog>
  );
}
