import { describe, expect, it } from "vitest";
import { consolePageUrl, storePageUrl } from "../src/lib/links";

describe("app links", () => {
  it.each([
    [{ store: "apple", appId: "389801252", mainMarket: "de" }, "https://apps.apple.com/de/app/id389801252", "https://appstoreconnect.apple.com/apps/389801252/distribution"],
    [{ store: "google", appId: "com.example.app", kind: "mine" }, "https://play.google.com/store/apps/details?id=com.example.app", "https://play.google.com/console"],
    [{ store: "apple", appId: "1", kind: "competitor" }, "https://apps.apple.com/us/app/id1", null],
    [{ store: "google", appId: null }, null, null],
  ] as const)("%j", (app, store, console) => {
    expect(storePageUrl(app)).toBe(store);
    expect(consolePageUrl(app)).toBe(console);
  });
});
