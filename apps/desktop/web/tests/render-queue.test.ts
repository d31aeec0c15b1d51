import { describe, expect, it } from "vitest";
import { createRenderQueue } from "../src/lib/render-queue";

describe("screenshot render requests", () => {
  it("run one after another, toast their outcome and always refresh the project's screenshots", async () => {
    const log: string[] = [];
    let active = 0;
    const queue = createRenderQueue({
      read: async (id) => {
        log.push(`read ${id}`);
        return { id };
      },
      renderer: () => async (_s, id) => {
        active++;
        if (active > 1) throw new Error("overlap");
        await new Promise((r) => setTimeout(r, 5));
        active--;
        if (id === "bad") throw new Error("");
        return id === "none" ? 0 : 3;
      },
      success: (t) => log.push(`ok ${t}`),
      failure: (t) => log.push(`fail ${t}`),
      invalidate: (id) => log.push(`invalidate ${id}`),
    });
    void queue.request("a");
    void queue.request("bad");
    await queue.request("none");
    expect(log).toEqual([
      "read a", "ok Rendered 3 screenshots for the AI assistant", "invalidate a",
      "read bad", "fail Rendering failed.", "invalidate bad",
      "read none", "invalidate none",
    ]);
  });

  it("without a registered rasteriser the request says rendering is not available yet", async () => {
    const log: string[] = [];
    const queue = createRenderQueue({
      read: async () => ({}), renderer: () => undefined,
      success: (t) => log.push(t), failure: (t) => log.push(t), invalidate: () => log.push("invalidate"),
    });
    await queue.request("p");
    expect(log).toEqual(["Screenshot rendering is not available yet", "invalidate"]);
  });
});
