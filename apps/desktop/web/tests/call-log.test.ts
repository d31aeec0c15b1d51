import { describe, expect, it } from "vitest";
import { averageText, callLogReport, callQuery, durationText } from "../src/lib/call-log";

describe("AI call log", () => {
  it.each([
    [0, "0.0 s"], [9_949, "9.9 s"], [10_000, "10 s"], [59_400, "59 s"], [60_000, "1 min"], [125_000, "2 min 5 s"],
  ])("%i ms reads %s", (ms, text) => {
    expect(durationText(ms)).toBe(text);
  });

  it("averages over the calls, or shows a dash without any", () => {
    expect([averageText({ calls: 3, durationMs: 4_000 }), averageText({ calls: 0, durationMs: 0 })]).toEqual(["1.3 s", "–"]);
  });

  it.each([
    [7, "", "all", { days: 7 }],
    [1, "codex", "failed", { days: 1, provider: "codex", failed: true }],
    [30, "", "answered", { days: 30, failed: false }],
  ] as const)("%i days, provider %j, %s", (days, provider, outcome, query) => {
    expect(callQuery(days, provider, outcome)).toEqual(query);
  });

  it("copies a plain report for support", () => {
    const report = callLogReport({
      retentionDays: 30,
      maxRows: 5000,
      totals: [{ provider: "codex", taskLabel: "Keyword ideas", calls: 2, failures: 1, inputTokens: 1200, outputTokens: 300, durationMs: 30_000 }],
      calls: [
        { id: "2", startedAt: "2026-03-04T10:00:00Z", durationMs: 12_000, provider: "codex", model: "gpt-5", taskLabel: "Keyword ideas",
          ok: false, errorKind: "timeout", errorMessage: "no answer", inputTokens: null, outputTokens: null },
        { id: "1", startedAt: "2026-03-04T09:00:00Z", durationMs: 18_000, provider: "codex", taskLabel: "Keyword ideas", ok: true,
          inputTokens: 1200, outputTokens: 300 },
      ],
    });
    expect(report.split("\n")).toEqual([
      "Vorlaquin AI call log",
      "Calls listed: 2 (kept 30 days, at most 5,000)",
      "",
      "Totals:",
      "- Codex · Keyword ideas: 2 calls, 1 failed, avg 15 s, tokens in 1,200 / out 300",
      "",
      "Newest calls (up to 50):",
      "- 2026-03-04T10:00:00Z · Codex (gpt-5) · Keyword ideas · 12 s · tokens –/– · failed (timeout): no answer",
      "- 2026-03-04T09:00:00Z · Codex · Keyword ideas · 18 s · tokens 1,200/300 · ok",
    ]);
    expect(callLogReport({ calls: [], totals: [] })).toContain("Totals:\n- none\n\nNewest calls (up to 50):\n- none");
  });
});
