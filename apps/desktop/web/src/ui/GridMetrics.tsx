// The rankings board's remembered view settings, kept in the page's own storage, and the metric
// toggles shown on the rankings toolbar and in the general settings.
import { useState } from "react";
import { GRID_KEYS, METRICS, readFlag, readMetrics, toggleMetric, type Metric } from "../lib/board";

const METRIC_NAMES: Record<Metric, string> = { rank: "Rank", difficulty: "Difficulty", volume: "Volume", popularity: "Popularity" };

function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function useStored<T>(key: string, read: (saved: string | null) => T, write: (value: T) => string) {
  const [value, setValue] = useState<T>(() => read(readStored(key)));
  const set = (next: T) => {
    setValue(next);
    try {
      localStorage.setItem(key, write(next));
    } catch {
      // the choice lasts for this session
    }
  };
  return [value, set] as const;
}

export const useGridMetrics = () => useStored<Metric[]>(GRID_KEYS.metrics, readMetrics, (m) => JSON.stringify(m));
export const useGridFlag = (key: string) => useStored<boolean>(key, readFlag, (on) => (on ? "1" : "0"));

export function MetricToggles({ metrics, onChange, children }: {
  metrics: readonly Metric[]; onChange: (m: Metric[]) => void; children?: React.ReactNode;
}) {
  return (
    <div role="group" aria-label="Metrics" className="segmented">
      {METRICS.map((m) => (
        <button key={m} type="button" aria-pressed={metrics.includes(m)} className={metrics.includes(m) ? "on" : ""}
          onClick={() => onChange(toggleMetric(metrics, m))}>{METRIC_NAMES[m]}</button>
      ))}
      {children}
    </div>
  );
}
