import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pause, resume, toast, toastStore } from "../src/lib/toasts";
import { rankAlertMemory, rememberRankAlert } from "../src/lib/queries";

describe("toast stack", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    toastStore.setState({ toasts: [] });
    vi.useRealTimers();
  });

  it("five toasts added at once leave the four newest", () => {
    for (const n of [1, 2, 3, 4, 5]) toast.info(`t${n}`);
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["t2", "t3", "t4", "t5"]);
  });

  it("a paused stack keeps its toasts, and leaving gives each at least one more second", () => {
    toastStore.setState({ toasts: [] });
    toast.info("short");
    toast.error("long");
    vi.advanceTimersByTime(3_500);
    pause();
    vi.advanceTimersByTime(60_000);
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["short", "long"]);
    resume();
    vi.advanceTimersByTime(999);
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["short", "long"]);
    vi.advanceTimersByTime(1);
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["long"]);
    vi.advanceTimersByTime(5_500);
    expect(toastStore.getState().toasts).toEqual([]);
  });
});

describe("rank-alert memory", () => {
  it("the 201st alert evicts the first; a known id is replaced in place", () => {
    for (let i = 1; i <= 201; i++) rememberRankAlert({ alertId: `a${i}`, title: "t", body: "b" });
    const ids = rankAlertMemory().map((a) => a.alertId);
    expect(ids).toHaveLength(200);
    expect(ids[0]).toBe("a2");
    rememberRankAlert({ alertId: "a2", title: "new", body: "b" });
    expect(rankAlertMemory()[0]).toMatchObject({ alertId: "a2", title: "new" });
  });
});

describe("job progress events", () => {
  it("replace the job with the same id, or put a new one first", async () => {
    const { applyJobProgress } = await import("../src/lib/queries");
    const snap = { jobs: [{ id: "j1", status: "queued" }, { id: "j2", status: "running" }] };
    expect(applyJobProgress(snap, { id: "j2", status: "done" })?.jobs).toEqual([{ id: "j1", status: "queued" }, { id: "j2", status: "done" }]);
    expect(applyJobProgress(snap, { id: "j3" })?.jobs?.map((j) => j.id)).toEqual(["j3", "j1", "j2"]);
    expect(applyJobProgress(undefined, { id: "j3" })).toBeUndefined();
  });
});
