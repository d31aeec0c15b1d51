// The settings view: its tabs, each control saving through settings.save.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { api } from "../api";
import { toUiError } from "../backend";
import { describeError } from "../lib/errors";
import { STORE_NAMES, type Store } from "../lib/format";
import { invalidateScope, type Snapshot } from "../lib/queries";
import { scopeOfAction } from "../lib/scope";
import { SerialQueue, laySettings, numberFieldValue, type SettingsPatch } from "../lib/settings";
import { toast } from "../lib/toasts";
import { SETTINGS_TABS, useUi, type SettingsTab } from "../lib/ui-state";
import { Button, Segmented } from "./kit";
import { CommandView } from "./CommandView";
import { AscForm, ConsoleAccounts, PlayForm } from "./ConsoleForms";
import { MarketPicker } from "./MarketPicker";

const LABELS: Record<SettingsTab, string> = {
  general: "General", checks: "Checks and alerts", ai: "AI", consoles: "Store consoles", popularity: "Popularity",
  markets: "Markets", mcp: "MCP clients", updates: "Updates", about: "About",
};
const COMMANDS: Partial<Record<SettingsTab, string>> = {
  ai: "ai_status", popularity: "popularity_status", mcp: "mcp_clients", updates: "update_status", about: "app_info",
};

type Settings = Record<string, unknown> & { alerts?: Record<string, unknown> };

const saveQueue = new SerialQueue();

// The snapshot's settings with every pending patch laid over them, and `save`.
function useSettings(snapshot: Snapshot) {
  const client = useQueryClient();
  const [pending, setPending] = useState<{ id: number; patch: SettingsPatch }[]>([]);
  const counter = useRef(0);
  const settings = laySettings((snapshot.settings ?? {}) as Settings, pending.map((p) => p.patch));
  const save = (patch: SettingsPatch) => {
    const id = ++counter.current;
    setPending((list) => [...list, { id, patch }]);
    const action = { type: "settings.save", settings: patch };
    void saveQueue
      .run(() => api.dispatch(action))
      .catch((e) => toast.error(describeError(toUiError(e))))
      .finally(() => {
        setPending((list) => list.filter((p) => p.id !== id));
        void invalidateScope(client, scopeOfAction(action));
      });
  };
  return { settings, save };
}

function NumberField(props: { label: string; value: number; min: number; max: number; help?: string; onSave: (n: number) => void }) {
  const [text, setText] = useState(String(props.value));
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => setText(String(props.value)), [props.value]);
  const commit = (finalText: string, leaving: boolean) => {
    const n = numberFieldValue(finalText, props.min, props.max);
    if (n !== null && n !== props.value) props.onSave(n);
    if (leaving) setText(String(n ?? props.value));
  };
  return (
    <label className="field">
      <span>{props.label}</span>
      <input inputMode="numeric" value={text}
        onChange={(e) => {
          setText(e.target.value);
          clearTimeout(timer.current);
          const typed = e.target.value;
          timer.current = setTimeout(() => commit(typed, false), 500);
        }}
        onKeyDown={(e) => e.key === "Enter" && commit(text, false)}
        onBlur={() => { clearTimeout(timer.current); commit(text, true); }} />
      {props.help && <small className="muted">{props.help}</small>}
    </label>
  );
}

function Switch(props: { label: string; checked: boolean; help?: string; onChange: (v: boolean) => void }) {
  return (
    <label className="field-inline">
      <input type="checkbox" role="switch" checked={props.checked} onChange={(e) => props.onChange(e.target.checked)} />
      {props.label}
      {props.help && <small className="muted"> {props.help}</small>}
    </label>
  );
}

function DefaultMarkets({ settings, save }: { settings: Settings; save: (p: SettingsPatch) => void }) {
  const stored = (settings.defaultMarkets ?? {}) as Partial<Record<Store, string[]>>;
  const [store, setStore] = useState<Store>("apple");
  const [draft, setDraft] = useState<Record<Store, string[]>>({ apple: stored.apple ?? [], google: stored.google ?? [] });
  return (
    <div>
      <Segmented label="Store" value={store} onChange={setStore}
        options={[{ value: "apple", label: STORE_NAMES.apple }, { value: "google", label: STORE_NAMES.google }]} />
      <MarketPicker store={store} label={`${STORE_NAMES[store]} markets`} value={draft[store]}
        onChange={(v) => setDraft({ ...draft, [store]: v })} />
      <Button variant="primary" onClick={() => save({ defaultMarkets: draft })}>Save defaults</Button>
    </div>
  );
}

export function SettingsView({ snapshot }: { snapshot: Snapshot }) {
  const tab = useUi((s) => s.settingsTab);
  const openSettings = useUi((s) => s.openSettings);
  const { settings, save } = useSettings(snapshot);
  const alerts = settings.alerts ?? {};
  const saveAlert = (field: string, value: unknown) => save({ alerts: { ...alerts, [field]: value } });
  const schedule = String(settings.checkSchedule ?? "off");

  return (
    <section className="panel">
      <nav role="tablist" aria-label="Settings sections" className="tabs">
        {SETTINGS_TABS.map((t) => (
          <button key={t} type="button" role="tab" aria-selected={t === tab} className={t === tab ? "on" : ""}
            onClick={() => openSettings(t)}>{LABELS[t]}</button>
        ))}
      </nav>
      <h1>{LABELS[tab]}</h1>
      {tab === "general" && (
        <div>
          <h2>Appearance</h2>
          <Segmented label="Theme" value={String(settings.theme ?? "system")} onChange={(v) => save({ theme: v })}
            options={[{ value: "system", label: "System" }, { value: "light", label: "Light" }, { value: "dark", label: "Dark" }]} />
          <Switch label="Blur app names" checked={settings.blurMode === true} onChange={(v) => save({ blurMode: v })}
            help="Hides app names and icons for screenshots and screen sharing." />
          <h2>Scoring</h2>
          <p className="muted">Estimate is our model built from the live top results in each store; it works everywhere without an account. Popularity comes from a source you connect (Apple Ads, Google Ads or a CSV). Choose which one drives colours, verdicts and opportunity scores.</p>
          <Segmented label="Demand comes from" value={String(settings.metricDriver ?? "estimate")} onChange={(v) => save({ metricDriver: v })}
            options={[{ value: "estimate", label: "Estimate" }, { value: "popularity", label: "Popularity" }]} />
        </div>
      )}
      {tab === "checks" && (
        <div>
          <h2>Rank checks</h2>
          <p className="muted">Checks run in the background while Vorlaquin is open, and resume after a restart.</p>
          <label className="field"><span>Check automatically</span>
            <select value={schedule} onChange={(e) => save({ checkSchedule: e.target.value })}>
              {[["off", "Off"], ["daily", "Every day"], ["weekly", "Every week"], ["biweekly", "Every two weeks"], ["monthly", "Every month"]]
                .map(([v, l]) => <option key={v} value={v}>{l}</option>)}
            </select>
            <small className="muted">Each app can override this in its own settings.</small></label>
          {schedule !== "off" && (
            <label className="field"><span>Time of day</span>
              <select value={settings.checkHour === null || settings.checkHour === undefined ? "" : String(settings.checkHour)}
                onChange={(e) => save({ checkHour: e.target.value === "" ? null : Number(e.target.value) })}>
                <option value="">Any time (spread out)</option>
                {Array.from({ length: 24 }, (_, h) => <option key={h} value={h}>{String(h).padStart(2, "0")}:00</option>)}
              </select></label>
          )}
          <Segmented label="Speed" value={String(settings.checkSpeed ?? "normal")} onChange={(v) => save({ checkSpeed: v })}
            options={[{ value: "normal", label: "Normal" }, { value: "fast", label: "Fast" }]} />
          <NumberField label="Apps checked at once" min={1} max={4} value={Number(settings.parallelApps ?? 1)} onSave={(n) => save({ parallelApps: n })} />
          <h2>Rank alerts</h2>
          <p className="muted">Get told when a phrase moves after a check.</p>
          <Switch label="Alert on rank changes" checked={alerts.enabled === true} onChange={(v) => saveAlert("enabled", v)} />
          <NumberField label="Minimum move" min={1} max={50} value={Number(alerts.threshold ?? 1)} onSave={(n) => saveAlert("threshold", n)}
            help="Ignore changes smaller than this many places." />
          <NumberField label="Only within the top" min={3} max={200} value={Number(alerts.onlyTop ?? 200)} onSave={(n) => saveAlert("onlyTop", n)}
            help="Ignore moves that stay below this rank." />
          <Switch label="Entering or leaving the top 3" checked={alerts.crossTop3 === true} onChange={(v) => saveAlert("crossTop3", v)} />
          <Switch label="Entering or leaving the top 10" checked={alerts.crossTop10 === true} onChange={(v) => saveAlert("crossTop10", v)} />
          <Switch label="Confirm drops before alerting" checked={alerts.confirmDrops === true} onChange={(v) => saveAlert("confirmDrops", v)} />
          <Switch label="System notifications" checked={alerts.osNotifications === true} onChange={(v) => saveAlert("osNotifications", v)} />
        </div>
      )}
      {tab === "ai" && (
        <div>
          <Segmented label="Effort" value={String(settings.aiEffort ?? "medium")} onChange={(v) => save({ aiEffort: v })}
            options={[{ value: "low", label: "Low" }, { value: "medium", label: "Medium" }, { value: "high", label: "High" }]} />
          <NumberField label="Requests at once" min={1} max={4} value={Number(settings.aiConcurrency ?? 1)} onSave={(n) => save({ aiConcurrency: n })} />
          <Switch label="Fall back to another provider" checked={settings.aiFallback === true} onChange={(v) => save({ aiFallback: v })} />
          <Switch label="Run rank checks without asking" checked={settings.assistantAutoRunChecks === true} onChange={(v) => save({ assistantAutoRunChecks: v })} />
          <Switch label="Keep answers for debugging" checked={settings.aiLogFullText === true} onChange={(v) => save({ aiLogFullText: v })} />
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
      {tab === "markets" && <DefaultMarkets settings={settings} save={save} />}
      {tab === "updates" && (
        <div>
          <Segmented label="Channel" value={String(settings.updateChannel ?? "stable")} onChange={(v) => save({ updateChannel: v })}
            options={[{ value: "stable", label: "Stable" }, { value: "beta", label: "Beta" }]} />
          <Switch label="Install updates automatically" checked={settings.autoUpdate === true} onChange={(v) => save({ autoUpdate: v })} />
        </div>
      )}
      {COMMANDS[tab] && <CommandView title={LABELS[tab]} command={COMMANDS[tab] as string} />}
    </section>
  );
}
