// The command palette's list: the items whose label holds the query, and, for a query longer
// than two characters, a last item that asks the assistant.

export interface PaletteItem {
  id: string;
  label: string;
  hint?: string;
  run: () => void;
}

export function filterPalette(
  items: readonly PaletteItem[],
  query: string,
  askAssistant: (draft: string) => void,
): PaletteItem[] {
  const q = query.trim();
  if (q === "") return [...items];
  const lower = q.toLowerCase();
  const kept = items.filter((i) => i.label.toLowerCase().includes(lower));
  if (q.length > 2) {
    kept.push({ id: "ask", label: `Ask the assistant: \u201c${q}\u201d`, run: () => askAssistant(q) });
  }
  return kept;
}
