// The settings view: its tabs, each control saving through settings.save.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { api } from "../api";
import { toUiError, type UiError } from "../backend";
import { describeError } from "../lib/errors";
import { STORE_NAMES, type Store } from "../lib/format";
import { invalidateScope, type Snapshot } from "../lib/queries";
import { scopeOfAction } from "../lib/scope";
import { SerialQueue, applyMarketsResult, laySettings, numberFieldValue, type SettingsPatch } from "../lib/settings";
import { averageText, callLogReport, callQuery, durationText, providerLabel, tokens, type AiCallLog, type Outcome } from "../lib/call-log";
import { PROVIDER_NAMES } from "../lib/setup";
import { MetricToggles, useGridMetrics } from "./GridMetrics";
import { toast } from "../lib/toasts";
import { SETTINGS_TABS, useUi, type SettingsTab } from "../lib/ui-state";
import { Button, Segmented } from "./kit";
import { CommandView } from "./CommandView";
import { AscForm, ConsoleAccounts, PlayForm } from "./ConsoleForms";
import { MarketPicker } from "./MarketPicker";
import { PopularitySources } from "./PopularitySources";
import { McpSettings } from "./McpSettings";
import { AlertDelivery } from "./AlertDelivery";
import { AboutTab, UpdatesStatus } from "./AppSettings";

const LABELS: Record<SettingsTab, string> = {
  general: "General", checks: "Checks and alerts", ai: "AI", consoles: "Store consoles", popularity: "Popularity",
  markets: "Markets", mcp: "MCP clients", updates: "Updates", about: "About",
};
const COMMANDS: Partial<Record<SettingsTab, string>> = {
  ai: "ai_status",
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

function DefaultMarkets({ settings, save, snapshot }: { settings: Settings; save: (p: SettingsPatch) => void; snapshot: Snapshot }) {
  const stored = (settings.defaultMarkets ?? {}) as Partial<Record<Store, string[]>>;
  const [store, setStore] = useState<Store>("apple");
  const [draft, setDraft] = useState<Record<Store, string[]>>({ apple: stored.apple ?? [], google: stored.google ?? [] });
  const [applying, setApplying] = useState(false);
  const client = useQueryClient();
  const changed = JSON.stringify(draft) !== JSON.stringify({ apple: stored.apple ?? [], google: stored.google ?? [] });
  const applyToAll = async () => {
    const projects = (snapshot.projects ?? []).filter((p) => p.store === store);
    const failed: string[] = [];
    let reason: string | null = null;
    setApplying(true);
    for (const p of projects) {
      try {
        await api.dispatch({ type: "project.markets", id: p.id, markets: draft[store] });
      } catch (e) {
        console.warn(`Couldn't update markets for ${p.id}`);
        failed.push(p.name);
        reason = describeError(toUiError(e));
      }
    }
    setApplying(false);
    void invalidateScope(client, { projects: projects.map((p) => p.id), families: [] });
    const result = applyMarketsResult(STORE_NAMES[store], projects.length, failed, reason);
    if (result.tone === "success") toast.success(result.text);
    else toast.error(result.text);
  };
  return (
    <div>
      <h2>Default markets</h2>
      <p className="muted">New apps start with these countries. New markets get their phrases translated and checked.</p>
      <Segmented label="Store" value={store} onChange={setStore}
        options={[{ value: "apple", label: STORE_NAMES.apple }, { value: "google", label: STORE_NAMES.google }]} />
      <MarketPicker store={store} label={`${STORE_NAMES[store]} markets`} value={draft[store]}
        onChange={(v) => setDraft({ ...draft, [store]: v })} />
      <Button variant="primary" disabled={!changed || draft[store].length === 0} onClick={() => save({ defaultMarkets: draft })}>
        Save defaults
      </Button>
      <Button disabled={draft[store].length === 0} loading={applying} onClick={() => void applyToAll()}>
        Apply to all {STORE_NAMES[store]} apps
      </Button>
    </div>
  );
}

function CallLog({ keepSwitch }: { keepSwitch: React.ReactNode }) {
  const client = useQueryClient();
  const [provider, setProvider] = useState("");
  const [outcome, setOutcome] = useState<Outcome>("all");
  const [days, setDays] = useState(7);
  const query = callQuery(days, provider, outcome);
  const log = useQuery<AiCallLog, UiError>({ queryKey: ["aiCalls", query], queryFn: () => api.aiCalls<AiCallLog>(query) });
  const data = log.data;
  const copy = () => {
    if (!data) return;
    navigator.clipboard.writeText(callLogReport(data)).then(() => toast.success("Call log copied"), () => toast.error("Could not copy the call log"));
  };
  const clear = () => api.dispatch({ type: "ai.calls.clear" }).then(
    () => toast.success("Call log cleared"),
    (e) => toast.error(describeError(toUiError(e))),
  ).finally(() => void client.invalidateQueries({ queryKey: ["aiCalls"] }));
  return (
    <div className="call-log">
      <h2>Call log</h2>
      <p className="muted">
        Every request Vorlaquin sends to an AI: what it was for, how long it took, how it ended and the tokens the provider reported.
        Kept {data?.retentionDays ?? 30} days on this computer. Prompts are never stored.
      </p>
      {keepSwitch}
      <div role="group" aria-label="Call log filters" className="keyword-tools">
        <label>Provider{" "}
          <select value={provider} onChange={(e) => setProvider(e.target.value)}>
            <option value="">All providers</option>
            {Object.entries(PROVIDER_NAMES).map(([id, name]) => <option key={id} value={id}>{name}</option>)}
          </select>
        </label>
        <label>Outcome{" "}
          <select value={outcome} onChange={(e) => setOutcome(e.target.value as Outcome)}>
            <option value="all">All calls</option><option value="failed">Failed</option><option value="answered">Answered</option>
          </select>
        </label>
        <label>Period{" "}
          <select value={days} onChange={(e) => setDays(Number(e.target.value))}>
            <option value={1}>Last 24 hours</option><option value={7}>Last 7 days</option><option value={30}>Last 30 days</option>
          </select>
        </label>
        <Button variant="ghost" disabled={!data} onClick={copy}>Copy for support</Button>
        <Button variant="ghost" onClick={() => void clear()}>Clear log</Button>
      </div>
      {log.isError && <p className="error" role="alert">{describeError(log.error)}</p>}
      {data && data.calls.length === 0 && (
        <div className="empty"><strong>No AI calls</strong><p className="muted">Calls appear here as Vorlaquin uses AI.</p></div>
      )}
      {data && data.calls.length > 0 && (
        <>
          <table className="grid" aria-label="Totals per provider and task">
            <thead><tr><th>Provider</th><th>Task</th><th>Calls</th><th>Failed</th><th>Avg time</th><th>Tokens in / out</th></tr></thead>
            <tbody>
              {data.totals.map((t) => (
                <tr key={`${t.provider}-${t.taskLabel}`}>
                  <td>{providerLabel(t.provider)}</td><td>{t.taskLabel}</td><td>{t.calls}</td><td>{t.failures}</td>
                  <td>{averageText(t)}</td><td>{tokens(t.inputTokens)} / {tokens(t.outputTokens)}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <table className="grid" aria-label="AI calls">
            <thead><tr><th>When</th><th>Task</th><th>Provider</th><th>Time</th><th>Tokens in / out</th><th>Outcome</th></tr></thead>
            <tbody>
              {data.calls.map((c) => (
                <tr key={c.id}>
                  <td>{new Date(c.startedAt).toLocaleString("en-US")}</td>
                  <td>{c.taskLabel}{c.projectName && <small className="muted blur-sensitive"><br />{c.projectName}</small>}</td>
                  <td>{providerLabel(c.provider)}{c.model && <small className="muted"><br />{c.model}</small>}</td>
                  <td>{durationText(c.durationMs)}</td>
                  <td>{tokens(c.inputTokens)} / {tokens(c.outputTokens)}</td>
                  <td>
                    {c.ok ? "OK" : <>Failed <small className="error">{c.errorMessage}</small></>}
                    {(c.answer || c.errorDetail) && (
                      <details><summary>{c.ok ? "Answer" : "Detail"}</summary><pre className="raw">{c.answer ?? c.errorDetail}</pre></details>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </div>
  );
}

function RankingsCells() {
  const [metrics, setMetrics] = useGridMetrics();
  return (
    <div className="field">
      <span>Rankings cells show</span>
      <MetricToggles metrics={metrics} onChange={setMetrics} />
      <small className="muted">Pick any mix of rank, difficulty, estimated volume and real popularity. Also on the Rankings toolbar.</small>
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
          <RankingsCells />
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
          <AlertDelivery />
        </div>
      )}
      {tab === "ai" && (
        <div>
          <Segmented label="Effort" value={String(settings.aiEffort ?? "medium")} onChange={(v) => save({ aiEffort: v })}
            options={[{ value: "low", label: "Low" }, { value: "medium", label: "Medium" }, { value: "high", label: "High" }]} />
          <NumberField label="Requests at once" min={1} max={4} value={Number(settings.aiConcurrency ?? 1)} onSave={(n) => save({ aiConcurrency: n })} />
          <Switch label="Fall back to another provider" checked={settings.aiFallback === true} onChange={(v) => save({ aiFallback: v })} />
          <Switch label="Run rank checks without asking" checked={settings.assistantAutoRunChecks === true} onChange={(v) => save({ assistantAutoRunChecks: v })} />
          <CallLog keepSwitch={
            <Switch label="Keep answers for debugging" checked={settings.aiLogFullText === true} onChange={(v) => save({ aiLogFullText: v })}
              help="Stores each AI answer and error detail with secrets removed. Turning it off deletes what was kept." />
          } />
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
      {tab === "popularity" && (
        <div>
          <h2>Real popularity</h2>
          <p className="muted">Shown as its own column next to the Estimate. Pick which drives scoring in General.</p>
          <PopularitySources />
        </div>
      )}
      {tab === "mcp" && <McpSettings />}
      {tab === "about" && <AboutTab />}
      {tab === "markets" && <DefaultMarkets settings={settings} save={save} snapshot={snapshot} />}
      {tab === "updates" && (
        <div>
          <UpdatesStatus />
          <Segmented label="Channel" value={String(settings.updateChannel ?? "stable")} onChange={(v) => save({ updateChannel: v })}
            options={[{ value: "stable", label: "Stable" }, { value: "beta", label: "Beta" }]} />
          <small className="muted">Beta gets new features a week or two early.</small>
          <Switch label="Install updates automatically" checked={settings.autoUpdate === true} onChange={(v) => save({ autoUpdate: v })} />
        </div>
      )}
      {COMMANDS[tab] && <CommandView title={LABELS[tab]} command={COMMANDS[tab] as string} />}
    </section>
  );
}
