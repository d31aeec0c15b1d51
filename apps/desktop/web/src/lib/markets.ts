// The market picker's arithmetic: estimated users, coverage, filtering and quick picks.

export interface Market {
  country: string;
  name: string;
  region?: string;
  searchLanguage?: string;
  englishSearch?: boolean;
  potential?: number;
  smartphoneUsersM?: number;
  platformSharePct?: number;
}

export function usersM(m: Market): number {
  return Math.max(0, ((m.smartphoneUsersM ?? 0) * (m.platformSharePct ?? 0)) / 100);
}

export function formatUsers(value: number): string {
  if (value < 0.1) return "<0.1M";
  if (value < 10) return `${value.toFixed(1)}M`;
  return `${Math.round(value)}M`;
}

export function coverage(all: readonly Market[], ticked: readonly string[]): number {
  const total = all.reduce((sum, m) => sum + usersM(m), 0);
  if (total === 0) return 0;
  const picked = all.filter((m) => ticked.includes(m.country)).reduce((sum, m) => sum + usersM(m), 0);
  return Math.min(100, (100 * picked) / total);
}

export function formatCoverage(pct: number): string {
  if (pct === 0) return "0%";
  if (pct < 1) return "<1%";
  return `${Math.round(pct)}%`;
}

export function filterMarkets(all: readonly Market[], text: string): Market[] {
  const q = text.trim().toLowerCase();
  if (q === "") return [...all];
  return all.filter((m) => m.name.toLowerCase().includes(q) || m.country.toLowerCase() === q ||
    (m.searchLanguage ?? "").toLowerCase().startsWith(q));
}

export function byPotential(list: readonly Market[]): Market[] {
  return [...list].sort((a, b) => (b.potential ?? 0) - (a.potential ?? 0));
}

// Exactly the n markets of highest potential.
export function topMarkets(all: readonly Market[], n: number): string[] {
  return byPotential(all).slice(0, n).map((m) => m.country);
}

// Adding keeps the existing order and appends the new countries.
export function addMarkets(current: readonly string[], add: readonly string[]): string[] {
  const out = [...current];
  for (const c of add) if (!out.includes(c)) out.push(c);
  return out;
}
