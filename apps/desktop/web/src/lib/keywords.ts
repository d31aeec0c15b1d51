// Splitting the add bar's text into the keywords to add.

export interface KeywordSplit {
  add: string[];
  duplicates: string[];
  tooLong: number;
  warning: string | null;
}

export function normalizeKeyword(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/g, " ");
}

export function splitKeywords(text: string, tracked: readonly string[]): KeywordSplit {
  const known = new Set(tracked.map(normalizeKeyword));
  const seen = new Set<string>();
  const add: string[] = [];
  const duplicates: string[] = [];
  let tooLong = 0;
  for (const part of text.split(/[,;\r\n]+/)) {
    const k = normalizeKeyword(part);
    if (k === "") continue;
    if (k.length > 100) {
      tooLong++;
      continue;
    }
    if (known.has(k) || seen.has(k)) duplicates.push(k);
    else add.push(k);
    seen.add(k);
  }
  let warning: string | null = null;
  if (duplicates.length === 1 && add.length === 0 && tooLong === 0) {
    warning = `\u201c${duplicates[0]}\u201d is already tracked. Edit its phrase per market instead of adding it twice.`;
  } else if (duplicates.length > 0) {
    warning = `Skipping ${duplicates.length} already tracked or repeated: ${duplicates.map((d) => `\u201c${d}\u201d`).join(", ")}.`;
  }
  return { add, duplicates, tooLong, warning };
}
