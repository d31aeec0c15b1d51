// The AI call log in the settings: its query, times, token counts and the report copied for support.
import { PROVIDER_NAMES } from "./setup";

export interface AiCall {
  id: string;
  startedAt: string;
  durationMs: number;
  provider: string;
  model?: string | null;
  taskLabel: string;
  projectName?: string | null;
  ok: boolean;
  errorKind?: string | null;
  errorMessage?: string | null;
  errorDetail?: string | null;
  inputTokens?: number | null;
  outputTokens?: number | null;
  answer?: string | null;
}

export interface AiCallTotal {
  provider: string;
  taskLabel: string;
  calls: number;
  failures: number;
  inputTokens: number;
  outputTokens: number;
  durationMs: number;
}

export interface AiCallLog {
  calls: AiCall[];
  totals: AiCallTotal[];
  retentionDays?: number;
  maxRows?: number;
}

export type Outcome = "all" | "failed" | "answered";

export function callQuery(days: number, provider: string, outcome: Outcome): Record<string, unknown> {
  return {
    days,
    ...(provider ? { provider } : {}),
    ...(outcome === "all" ? {} : { failed: outcome === "failed" }),
  };
}

export function durationText(ms: number): string {
  if (ms < 10_000) return `${(ms / 1000).toFixed(1)} s`;
  const s = Math.round(ms / 1000);
  if (s < 60) return `${s} s`;
  const m = Math.floor(s / 60);
  return s % 60 === 0 ? `${m} min` : `${m} min ${s % 60} s`;
}

export function averageText(total: { calls: number; durationMs: number }): string {
  return total.calls > 0 ? durationText(Math.round(total.durationMs / total.calls)) : "–";
}

const grouping = new Intl.NumberFormat("en-US");

export function tokens(n: number | null | undefined): string {
  return n === null || n === undefined ? "–" : grouping.format(n);
}

export function providerLabel(id: string): string {
  return PROVIDER_NAMES[id] ?? id;
}

export function callLogReport(log: AiCallLog): string {
  const days = log.retentionDays ?? 30;
  const lines = [
    "Vorlaquin AI call log",
    `Calls listed: ${log.calls.length} (kept ${days} days, at most ${grouping.format(log.maxRows ?? 0)})`,
    "",
    "Totals:",
    ...(log.totals.length === 0 ? ["- none"] : log.totals.map((t) =>
      `- ${providerLabel(t.provider)} · ${t.taskLabel}: ${t.calls} calls, ${t.failures} failed, avg ${averageText(t)}, tokens in ${tokens(t.inputTokens)} / out ${tokens(t.outputTokens)}`)),
    "",
    "Newest calls (up to 50):",
    ...(log.calls.length === 0 ? ["- none"] : log.calls.slice(0, 50).map((c) => {
      const outcome = c.ok ? "ok" : `failed (${c.errorKind ?? "error"}): ${c.errorMessage ?? ""}`;
      const model = c.model ? ` (${c.model})` : "";
      return `- ${c.startedAt} · ${providerLabel(c.provider)}${model} · ${c.taskLabel} · ${durationText(c.durationMs)} · tokens ${tokens(c.inputTokens)}/${tokens(c.outputTokens)} · ${outcome}`;
    })),
  ];
  return lines.join("\n");
}
