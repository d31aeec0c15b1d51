import { describe, expect, it } from "vitest";
import { SerialQueue, applyMarketsResult, laySettings, numberFieldValue } from "../src/lib/settings";

describe("settings editor", () => {
  it("patches replace top-level fields and merge alerts one level deep, in order", () => {
    const stored = { theme: "system", alerts: { enabled: true, threshold: 5 } };
    expect(laySettings(stored, [{ theme: "dark" }, { alerts: { threshold: 9 } }, { theme: "light" }])).toEqual({
      theme: "light",
      alerts: { enabled: true, threshold: 9 },
    });
    expect(stored.theme).toBe("system");
  });

  it("saves run strictly one after another, a failure not stopping the next", async () => {
    const queue = new SerialQueue();
    const order: string[] = [];
    let releaseFirst: () => void = () => {};
    const first = queue.run(() => new Promise<void>((resolve, reject) => {
      order.push("start 1");
      releaseFirst = () => { order.push("end 1"); reject(new Error("no")); };
      void resolve;
    }));
    const second = queue.run(async () => void order.push("start 2"));
    await Promise.resolve();
    expect(order).toEqual(["start 1"]);
    releaseFirst();
    await expect(first).rejects.toThrow("no");
    await second;
    expect(order).toEqual(["start 1", "end 1", "start 2"]);
  });

  it.each([
    ["3.6", 1, 4, 4],
    ["0", 1, 4, 1],
    ["2.4", 1, 50, 2],
    ["", 1, 4, null],
    ["abc", 1, 4, null],
  ])("number field %j in %i-%i commits %s", (text, min, max, value) => {
    expect(numberFieldValue(text, min, max)).toBe(value);
  });
});

describe("applying default markets to every app", () => {
  it.each([
    [3, [], null, "success", "Updated markets for 3 App Store apps."],
    [1, [], null, "success", "Updated markets for 1 App Store app."],
    [3, ["Tide"], "Project not found", "error", "Updated 2 of 3 App Store apps. Couldn't update Tide. Project not found"],
    [2, ["A", "B"], "x", "error", "Couldn't update markets for A, B."],
    [5, ["A", "B", "C", "D", "E"], null, "error", "Couldn't update markets for A, B, C and 2 more."],
  ] as const)("%i apps, failed %j", (total, failed, reason, tone, text) => {
    expect(applyMarketsResult("App Store", total, failed, reason)).toEqual({ tone, text });
  });
});
