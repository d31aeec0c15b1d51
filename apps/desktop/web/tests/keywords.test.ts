import { describe, expect, it } from "vitest";
import { splitKeywords } from "../src/lib/keywords";

describe("keyword add bar", () => {
  it("splits at commas, semicolons and line breaks, normalising each part", () => {
    expect(splitKeywords(" Rain  Sounds;white noise\nSLEEP,, ", []).add).toEqual(["rain sounds", "white noise", "sleep"]);
  });

  it.each([
    ["rain sounds", ["Rain Sounds"], "\u201crain sounds\u201d is already tracked. Edit its phrase per market instead of adding it twice."],
    ["a, a, b", ["b"], "Skipping 2 already tracked or repeated: \u201ca\u201d, \u201cb\u201d."],
  ])("%j warns about duplicates", (text, tracked, warning) => {
    expect(splitKeywords(text, tracked).warning).toBe(warning);
  });

  it("skips parts over 100 characters", () => {
    const split = splitKeywords(`${"x".repeat(101)}, ok`, []);
    expect(split).toMatchObject({ add: ["ok"], tooLong: 1 });
  });
});
