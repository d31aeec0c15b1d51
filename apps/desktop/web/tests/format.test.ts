import { describe, expect, it } from "vitest";
import { toUiError } from "../src/backend";
import { aiFixKind, describeError, fixActionFor } from "../src/lib/errors";
import { ago, compact, eta, monogram, num, rank, signed } from "../src/lib/format";
import { filterPalette, type PaletteItem } from "../src/lib/palette";

describe("error records", () => {
  it.each([
    ['{"code":"not_found","message":"x"}', { code: "not_found", message: "x" }],
    ["disk full", { code: "internal", message: "disk full" }],
    ['{"message":"no code"}', { code: "internal", message: '{"message":"no code"}' }],
    [new Error("boom"), { code: "internal", message: "boom" }],
    [42, { code: "internal", message: "Something went wrong." }],
  ])("%s normalises", (thrown, expected) => {
    expect(toUiError(thrown)).toEqual(expected);
  });

  it.each([
    ["not_approved", "m", "Publish wasn't approved in the confirmation dialog, so nothing was sent to the store."],
    ["path_not_allowed", "m", "That file isn't allowed: agents may only use import or key files in your Downloads, Desktop or Documents folder."],
    ["not_found", "Project not found", "Project not found"],
  ])("%s reads as its text", (code, message, text) => {
    expect(describeError({ code, message })).toBe(text);
  });

  it.each([
    [{ code: "ai", message: "Opus ISN'T AVAILABLE IN YOUR Claude account or plan" }, "model"],
    [{ code: "ai", message: "The CLI is Too Old For The Selected Model", action: "setup_ai" }, "version"],
    [{ code: "ai", message: "too old for the selected model", action: "connect_console" }, null],
    [{ code: "ai", message: "rate limited" }, null],
  ])("AI fix kind of %j", (error, kind) => {
    expect(aiFixKind(error)).toBe(kind);
  });

  it("the setup_ai fix opens the AI settings on the kind it names", () => {
    const opened: unknown[] = [];
    const fix = fixActionFor(
      { code: "ai", message: "x isn't available in your account or plan", action: "setup_ai" },
      { dispatchPackageAdd: async () => {}, openSettings: (...a) => void opened.push(a), notify: () => {}, invalidateEverything: () => {} },
    );
    expect(fix?.label).toBe("Pick another model");
    void fix?.run();
    expect(opened).toEqual([["ai", "model"]]);
  });
});

describe("display formats", () => {
  const now = Date.parse("2026-01-01T12:00:00Z");
  it.each([
    [null, "never"],
    [now - 44_000, "just now"],
    [now - 46_000, "1 min ago"],
    [now - 2 * 3600_000, "2 h ago"],
    [now - 3 * 86400_000, "3 d ago"],
  ])("ago(%s) is %s", (when, text) => {
    expect(ago(when, now)).toBe(text);
  });

  it.each([
    [null, "–"],
    [201, "200+"],
    [200, "200"],
    [1, "1"],
  ])("rank(%s) is %s", (value, text) => {
    expect(rank(value)).toBe(text);
  });

  it("numbers, signs and compact counts", () => {
    expect(num(-12345)).toBe("\u221212,345");
    expect(signed(3)).toBe("+3");
    expect(signed(0)).toBe("0");
    expect(compact(999.6)).toBe("1000");
    expect(compact(15_340)).toBe("15.3K");
    expect(eta(0.2)).toBe("1s left");
    expect(eta(undefined)).toBe("estimating…");
  });

  it("monograms take the first letters of the first two words", () => {
    expect(monogram("pocket-casts radio").letters).toBe("PC");
    expect(monogram("!!").letters).toBe("?");
  });
});

describe("palette", () => {
  const ran: string[] = [];
  const items: PaletteItem[] = ["Add app", "Go to Jobs", "Go to Keywords", "Journal Pro"].map((label) => ({
    id: label,
    label,
    run: () => void ran.push(label),
  }));

  it("two characters list only the matches", () => {
    expect(filterPalette(items, "Jo", () => {}).map((i) => i.label)).toEqual(["Go to Jobs", "Journal Pro"]);
  });

  it("a third character adds the item that asks the assistant", () => {
    const asked: string[] = [];
    const list = filterPalette(items, " Job ", (d) => void asked.push(d));
    expect(list.map((i) => i.label)).toEqual(["Go to Jobs", "Ask the assistant: \u201cJob\u201d"]);
    list[1].run();
    expect(asked).toEqual(["Job"]);
  });
});
