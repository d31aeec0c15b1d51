import { describe, expect, it } from "vitest";
import {
  accuracyLine, appleAdsCredentials, appleAdsProblem, csvHeader, customerDigits, googleTokenCredentials, googleTokenProblem,
  groupedCustomerId, isPrivateKey, oauthClientProblem,
} from "../src/lib/popularity-forms";

describe("Apple Ads form", () => {
  const filled = { clientId: "SEARCHADS.1", teamId: "SEARCHADS.2", keyId: "k", orgId: " ", privateKeyPem: "pem" };
  it.each([
    [{ ...filled, clientId: " ", keyId: "" }, "Fill in clientId, keyId."],
    [{ ...filled, privateKeyPem: "" }, "Drop the private key you uploaded to Apple Ads."],
    [filled, null],
  ])("%j", (form, problem) => {
    expect(appleAdsProblem(form)).toBe(problem);
  });

  it("sends the organization only when given", () => {
    expect(appleAdsCredentials(filled)).not.toHaveProperty("orgId");
    expect(appleAdsCredentials({ ...filled, orgId: " 42 " }).orgId).toBe("42");
  });

  it.each([
    ["-----BEGIN EC PRIVATE KEY-----\nabc", true],
    ["-----BEGIN PRIVATE KEY-----\nabc", true],
    ["-----BEGIN PUBLIC KEY-----\nabc", false],
  ])("%j is a private key: %s", (text, yes) => {
    expect(isPrivateKey(text)).toBe(yes);
  });
});

describe("Google Ads forms", () => {
  it.each([
    ['{"installed":{"client_id":"x.apps.googleusercontent.com"}}', null],
    ['{"web":{"client_id":"x"}}', "This client is a Web application. Create a Desktop app client instead."],
    ["not json", "This is not an OAuth client file. In Google Cloud, open Clients and download the JSON of a Desktop app client."],
  ])("client file %s", (text, problem) => {
    expect(oauthClientProblem(text)).toBe(problem);
  });

  it.each([["123-456-7890", "1234567890"], ["1234567890", "1234567890"], ["12-3456-7890", null], ["123456789", null]])(
    "customer id %s", (text, digits) => {
      expect(customerDigits(text)).toBe(digits);
    });

  it("shows ids in 3-3-4 groups", () => {
    expect(groupedCustomerId("1234567890")).toBe("123-456-7890");
  });

  const tokens = { customerId: "123-456-7890", loginCustomerId: "", oauthClientId: "c", oauthClientSecret: "s", refreshToken: "r" };
  it.each([
    [{ ...tokens, customerId: "12345" }, "Customer ID is the 10-digit number at the top of Google Ads, like 123-456-7890."],
    [{ ...tokens, loginCustomerId: "99" }, "Manager account ID is a 10-digit number, like 123-456-7890."],
    [{ ...tokens, oauthClientSecret: "", refreshToken: " " }, "Fill in oauthClientSecret, refreshToken."],
    [tokens, null],
  ])("token form %j", (form, problem) => {
    expect(googleTokenProblem(form)).toBe(problem);
  });

  it("sends ids without dashes", () => {
    expect(googleTokenCredentials({ ...tokens, loginCustomerId: "111-222-3333" })).toMatchObject({
      source: "google_ads_planner", customerId: "1234567890", loginCustomerId: "1112223333",
    });
  });
});

describe("popularity CSV", () => {
  it.each([
    ["Keyword Stats 2026\nKeyword;Country;Avg. monthly searches\nsleep;US;100\n\nrain;US;50\n", { line: 1, hasCountry: true, rows: 2 }],
    ['\uFEFF"Keyword"\t"Searches"\nsleep\t10\n', { line: 0, hasCountry: false, rows: 1 }],
    ["a,b\n1,2\n", null],
  ])("%j", (text, header) => {
    expect(csvHeader(text)).toEqual(header);
  });
});

describe("estimate accuracy", () => {
  it.each([
    [{ pairs: 4, spearman: null }, "Not enough phrases with real popularity yet (4 phrases; 10 needed) to measure estimate accuracy."],
    [{ pairs: 40, spearman: 0.714, meanAbsError: 12.6, bandAgreement: 0.655, belowFloor: 0 },
      "Estimates vs real popularity over 40 phrases: rank match 71/100 (100 is perfect), average gap 13 points, same demand band 66% of the time."],
    [{ pairs: 40, spearman: 0.5, meanAbsError: 10, bandAgreement: 0.5, belowFloor: 6, belowFloorLow: 4 },
      "Estimates vs real popularity over 40 phrases: rank match 50/100 (100 is perfect), average gap 10 points, same demand band 50% of the time. Below Apple's floor: the estimate also rates 4 of 6 low."],
  ])("%j", (c, text) => {
    expect(accuracyLine(c)).toBe(text);
  });
});
