import { describe, expect, it } from "vitest";
import { exportFile, exportPath, isBase64, type ExportDeps, type ExportResult } from "../src/lib/export";
import { feedbackAction, feedbackProblems, screenshotProblem } from "../src/lib/feedback";

describe("export", () => {
  it.each([
    ["C:\\Users\\ana\\Vorlaquin\\", "C:\\Users\\ana\\Vorlaquin\\exports\\board.csv"],
    ["/home/ana/.local/share/com.vorlaquin.desktop//", "/home/ana/.local/share/com.vorlaquin.desktop/exports/board.csv"],
    ["C:/mixed\\folder", "C:/mixed\\folder/exports/board.csv"],
  ])("a file in %s lands at %s", (dataDir, path) => {
    expect(exportPath(dataDir, "board.csv")).toBe(path);
  });

  it.each([
    [{ fileName: "a", encoding: "base64" }, true],
    [{ fileName: "a", mime: "application/zip;base64" }, true],
    [{ fileName: "a", mime: "text/csv" }, false],
  ])("%j is base64: %s", (result, yes) => {
    expect(isBase64(result)).toBe(yes);
  });

  function exportDeps(result: ExportResult | Error, inShell = true) {
    const calls: string[] = [];
    const deps: ExportDeps = {
      exportData: async (a) => {
        calls.push(`export_data ${a.what} ${a.format}`);
        if (result instanceof Error) throw JSON.stringify({ code: "unsupported", message: result.message });
        return result;
      },
      dispatch: async (a) => void calls.push(`dispatch ${a.type}`),
      dataDir: async () => "D:\\data\\",
      inShell,
      download: (r) => void calls.push(`download ${r.fileName}`),
      revealLabel: "Show in Finder",
      reveal: async (p) => void calls.push(`reveal ${p}`),
      success: (text, action) => {
        calls.push(`toast ${text}`);
        action?.run();
      },
      failure: (text) => void calls.push(`error ${text}`),
    };
    return { deps, calls };
  }

  it("has the program write a file it did not write itself, then reveals it", async () => {
    const { deps, calls } = exportDeps({ fileName: "rankings.csv", content: "x" });
    expect(await exportFile("7", "history", "csv", deps)).toBe(true);
    expect(calls).toEqual(["export_data history csv", "dispatch export.history", "toast Exported rankings.csv", "reveal D:\\data\\exports\\rankings.csv"]);
  });

  it("downloads outside the window shell and reveals a path the program gave", async () => {
    const { deps, calls } = exportDeps({ fileName: "audit.json", path: "/x/audit.json" }, false);
    await exportFile("7", "audit", "json", deps);
    expect(calls).toEqual(["export_data audit json", "download audit.json", "toast Exported audit.json", "reveal /x/audit.json"]);
  });

  it("shows a failed export as an error", async () => {
    const { deps, calls } = exportDeps(new Error("export_data is not available yet"));
    expect(await exportFile("7", "board", "csv", deps)).toBe(false);
    expect(calls).toEqual(["export_data board csv", "error export_data is not available yet"]);
  });
});

describe("feedback", () => {
  it.each([
    ["abc", "", { message: "Add a few words so we can act on it." }],
    ["  works  ", "", {}],
    ["works", "ana@example", { email: "That email address looks incomplete." }],
    ["works", "ana @example.com", { email: "That email address looks incomplete." }],
    ["works", " ana@example.com ", {}],
  ])("%j from %j", (message, email, problems) => {
    expect(feedbackProblems(message, email)).toEqual(problems);
  });

  it.each([
    [{ type: "application/pdf", size: 10 }, "Pick an image file (PNG or JPEG)."],
    [{ type: "image/png", size: 8 * 1024 * 1024 + 1 }, "Keep screenshots under 8 MB. PNGs are shrunk to fit; a larger JPEG is refused."],
    [{ type: "image/jpeg", size: 8 * 1024 * 1024 }, null],
  ])("screenshot %j", (file, problem) => {
    expect(screenshotProblem(file)).toBe(problem);
  });

  it("sends diagnostics only with a bug and the e-mail only when given", () => {
    expect(feedbackAction("idea", " Dark mode ", " ", null, true)).toEqual({ type: "feedback.send", kind: "idea", message: "Dark mode" });
    expect(feedbackAction("bug", "Crash", "a@b.c", "data:image/png;base64,AA", false)).toEqual({
      type: "feedback.send", kind: "bug", message: "Crash", email: "a@b.c", screenshot: "data:image/png;base64,AA", diagnostics: false,
    });
  });
});
