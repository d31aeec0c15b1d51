// Display formats shared by every screen.

export type Store = "apple" | "google";

export const STORE_NAMES: Record<Store, string> = { apple: "App Store", google: "Google Play" };
export const CONSOLE_NAMES: Record<Store, string> = {
  apple: "App Store Connect",
  google: "Google Play Console",
};
export const KIND_NAMES: Record<string, string> = { mine: "My app", competitor: "Rival", brainstorm: "Idea" };

const DASH = "\u2013";
const MINUS = "\u2212";

function toMillis(when: number | string | Date): number {
  if (when instanceof Date) return when.getTime();
  if (typeof when === "number") return when < 1e12 ? when * 1000 : when;
  return Date.parse(when);
}

export function ago(when: number | string | Date | null | undefined, now = Date.now()): string {
  if (when === null || when === undefined || when === "") return "never";
  const at = toMillis(when);
  if (Number.isNaN(at)) return "never";
  const s = Math.max(0, (now - at) / 1000);
  if (s < 45) return "just now";
  if (s < 3600) return `${Math.round(s / 60)} min ago`;
  if (s < 86400) return `${Math.round(s / 3600)} h ago`;
  return `${Math.round(s / 86400)} d ago`;
}

export function until(when: number | string | Date, now = Date.now()): string {
  const s = (toMillis(when) - now) / 1000;
  if (s < 45) return "soon";
  if (s < 3600) return `in ${Math.round(s / 60)} min`;
  if (s < 86400) return `in ${Math.round(s / 3600)} h`;
  return `in ${Math.round(s / 86400)} d`;
}

export function eta(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return "estimating…";
  if (seconds < 60) return `${Math.max(1, Math.round(seconds))}s left`;
  return `${Math.round(seconds / 60)} min left`;
}

export function rank(value: number | null | undefined): string {
  if (value === null || value === undefined) return DASH;
  if (value > 200) return "200+";
  return String(value);
}

const grouping = new Intl.NumberFormat("en-US");

export function num(value: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return DASH;
  const text = grouping.format(Math.abs(value));
  return value < 0 ? MINUS + text : text;
}

export function signed(value: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return DASH;
  return value > 0 ? "+" + num(value) : num(value);
}

export function compact(value: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return DASH;
  const abs = Math.abs(value);
  const sign = value < 0 ? MINUS : "";
  if (abs < 1000) return sign + String(Math.round(abs));
  const units: [number, string][] = [[1e9, "B"], [1e6, "M"], [1e3, "K"]];
  for (const [size, suffix] of units) {
    if (abs >= size) {
      const scaled = Math.round((abs / size) * 10) / 10;
      return sign + String(scaled) + suffix;
    }
  }
  return sign + String(abs);
}

// The monogram of an app without an icon: the first letters of its first two words.
export function monogram(name: string): { letters: string; hue: number } {
  const cleaned = name.replace(/[^\p{L}\p{N} ]/gu, " ");
  const words = cleaned.split(" ").filter((w) => w.length > 0);
  const letters = words
    .slice(0, 2)
    .map((w) => Array.from(w)[0].toUpperCase())
    .join("");
  let hue = 0;
  for (const ch of name) hue = (hue * 31 + (ch.codePointAt(0) ?? 0)) % 360;
  return { letters: letters || "?", hue };
}
