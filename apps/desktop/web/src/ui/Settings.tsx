// The settings view: its tabs, with the general settings saved through settings.save.
import type { Snapshot } from "../lib/queries";
import { useDispatch } from "../lib/queries";
import { SETTINGS_TABS, useUi, type SettingsTab } from "../lib/ui-state";
import { Segmented } from "./kit";
import { CommandView } from "./CommandView";
import { AscForm, ConsoleAccounts, PlayForm } from "./ConsoleForms";

const LABELS: Record<SettingsTab, string> = {
  general: "General", checks: "Rank checks", ai: "AI", consoles: "Store consoles", popularity: "Popularity",
  markets: "Markets", mcp: "MCP", updates: "Updates", about: "About",
};
const COMMANDS: Partial<Record<SettingsTab, string>> = {
  ai: "ai_status", popularity: "popularity_status", mcp: "mcp_clients",
  updates: "update_status", about: "app_info",
};

export function SettingsView({ snapshot }: { snapshot: Snapshot }) {
  const tab = useUi((s) => s.settingsTab);
  const openSettings = useUi((s) => s.openSettings);
  const dispatch = useDispatch();
  const theme = snapshot.settings?.theme ?? "system";
  const save = (settings: Record<string, unknown>) => void dispatch.send({ type: "settings.save", settings }).catch(() => {});
  return (
    <section className="panel">
      <h1>Settings</h1>
      <div role="tablist" aria-label="Settings sections" className="tabs">
        {SETTINGS_TABS.map((t) => (
          <button key={t} type="button" role="tab" aria-selected={t === tab} className={t === tab ? "on" : ""}
            onClick={() => openSettings(t)}>{LABELS[t]}</button>
        ))}
      </div>
      {tab === "general" && (
        <div>
          <Segmented label="Theme" value={theme} onChange={(v) => save({ theme: v })}
            options={[{ value: "system", label: "System" }, { value: "light", label: "Light" }, { value: "dark", label: "Dark" }]} />
          <label className="field-inline">
            <input type="checkbox" checked={snapshot.settings?.blurMode === true} onChange={(e) => save({ blurMode: e.target.checked })} />
            Blur app names for screen sharing
          </label>
        </div>
      )}
      {tab === "consoles" && (
        <div>
          <ConsoleAccounts />
          <h2>App Store Connect</h2>
          <AscForm />
          <h2>Google Play Console</h2>
          <PlayForm />
        </div>
      )}
      {tab !== "general" && COMMANDS[tab] && <CommandView title={LABELS[tab]} command={COMMANDS[tab] as string} />}
    </section>
  );
}
