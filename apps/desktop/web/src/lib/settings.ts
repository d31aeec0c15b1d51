// The settings editor's pieces: laying pending patches over the stored settings, the queue that
// sends saves one after another, and the number fields' rule.

export type SettingsPatch = Record<string, unknown>;

// Top-level fields are replaced, except `alerts`, whose fields are merged one level deep.
export function laySettings<T extends Record<string, unknown>>(settings: T, patches: readonly SettingsPatch[]): T {
  let out: Record<string, unknown> = { ...settings };
  for (const patch of patches) {
    const next: Record<string, unknown> = { ...out, ...patch };
    if (patch.alerts && typeof patch.alerts === "object") {
      next.alerts = { ...((out.alerts as object) ?? {}), ...(patch.alerts as object) };
    }
    out = next;
  }
  return out as T;
}

// Runs each task after the previous one has finished, whatever its outcome.
export class SerialQueue {
  private tail: Promise<unknown> = Promise.resolve();

  run<T>(task: () => Promise<T>): Promise<T> {
    const result = this.tail.then(task, task);
    this.tail = result.catch(() => undefined);
    return result;
  }
}

// What a number field commits: the rounded value clamped to its range, or null for unusable text.
export function numberFieldValue(text: string, min: number, max: number): number | null {
  if (text.trim() === "") return null;
  const n = Number(text);
  if (!Number.isFinite(n)) return null;
  return Math.min(max, Math.max(min, Math.round(n)));
}

function apps(n: number, storeName: string): string {
  return `${n} ${storeName} ${n === 1 ? "app" : "apps"}`;
}

function names(failed: readonly string[]): string {
  const shown = failed.slice(0, 3).join(", ");
  return failed.length > 3 ? `${shown} and ${failed.length - 3} more` : shown;
}

// The toast after applying the default markets to every app of a store.
export function applyMarketsResult(storeName: string, total: number, failed: readonly string[], reason: string | null) {
  const why = failed.length === 1 && reason ? ` ${reason}` : "";
  if (failed.length === 0) return { tone: "success" as const, text: `Updated markets for ${apps(total, storeName)}.` };
  if (failed.length === total) return { tone: "error" as const, text: `Couldn't update markets for ${names(failed)}.${why}` };
  return {
    tone: "error" as const,
    text: `Updated ${total - failed.length} of ${apps(total, storeName)}. Couldn't update ${names(failed)}.${why}`,
  };
}
