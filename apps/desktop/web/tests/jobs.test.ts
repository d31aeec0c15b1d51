import { describe, expect, it } from "vitest";
import { aiPauseText, jobProgress, runningJob, type JobView } from "../src/lib/jobs";

describe("a tab's running job", () => {
  const jobs: JobView[] = [
    { id: "1", kind: "check", projectId: "7", status: "done" },
    { id: "2", kind: "check", projectId: "8", status: "running" },
    { id: "3", kind: "localize", projectId: "7", status: "queued", label: "Localize keywords" },
    { id: "4", kind: "check", projectId: "7", status: "running", label: "Check ranks" },
  ];

  it.each([
    ["7", "check", undefined, "4"],
    ["7", "localize", /keywords/, "3"],
    ["7", "localize", /listing/, null],
    ["9", "check", undefined, null],
  ])("project %s, kind %s", (projectId, kind, label, id) => {
    expect(runningJob(jobs, projectId, kind, label)?.id ?? null).toBe(id);
  });

  it.each<[JobView, string, number]>([
    [{ id: "q", status: "queued", done: 0, total: 10 }, "Waiting in queue", 0],
    [{ id: "r", status: "running", done: 3, total: 8, etaSeconds: 90 }, "2 min left", 38],
    [{ id: "r", status: "running", done: 0, total: 0, etaSeconds: null }, "estimating…", 0],
  ])("progress of %j", (job, when, percent) => {
    expect(jobProgress(job)).toEqual({ when, percent });
  });

  it("explains a pause for AI usage with the times that are known", () => {
    const at = (iso: string) => iso.slice(11, 16);
    expect(aiPauseText({ message: "Weekly limit reached.", resetsAt: "2026-03-04T10:00:00Z", resumesAt: "2026-03-04T10:05:00Z" }, at))
      .toBe("Paused: the AI is out of usage. Weekly limit reached. Its limit resets at 10:00; the job carries on by itself at 10:05.");
    expect(aiPauseText({ message: "Limit reached." }, at)).toBe("Paused: the AI is out of usage. Limit reached.");
  });
});
