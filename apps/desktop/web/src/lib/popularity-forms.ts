// The checks of the popularity source forms: Apple Ads keys, the Google Ads client file and
// tokens, the popularity CSV's header, and the estimate accuracy line.

const PRIVATE_KEY = /-----BEGIN [A-Z ]*PRIVATE KEY-----/;

export function isPrivateKey(text: string): boolean {
  return PRIVATE_KEY.test(text);
}

export interface AppleAdsForm {
  clientId: string;
  teamId: string;
  keyId: string;
  orgId: string;
  privateKeyPem: string;
}

export function appleAdsProblem(f: AppleAdsForm): string | null {
  const blank = (["clientId", "teamId", "keyId"] as const).filter((k) => f[k].trim() === "");
  if (blank.length > 0) return `Fill in ${blank.join(", ")}.`;
  if (f.privateKeyPem === "") return "Drop the private key you uploaded to Apple Ads.";
  return null;
}

export function appleAdsCredentials(f: AppleAdsForm) {
  return {
    source: "apple_ads",
    clientId: f.clientId.trim(),
    teamId: f.teamId.trim(),
    keyId: f.keyId.trim(),
    privateKeyPem: f.privateKeyPem,
    ...(f.orgId.trim() ? { orgId: f.orgId.trim() } : {}),
  };
}

// An OAuth client file for the Google sign-in: only a desktop ("installed") client will do.
export function oauthClientProblem(text: string): string | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = null;
  }
  const o = parsed as { installed?: { client_id?: unknown }; web?: unknown } | null;
  if (o && typeof o === "object" && typeof o.installed?.client_id === "string") return null;
  if (o && typeof o === "object" && o.web) return "This client is a Web application. Create a Desktop app client instead.";
  return "This is not an OAuth client file. In Google Cloud, open Clients and download the JSON of a Desktop app client.";
}

// A Google Ads customer id as its ten digits: plain or grouped 3-3-4 with dashes.
export function customerDigits(text: string): string | null {
  const t = text.trim();
  return /^\d{10}$/.test(t) || /^\d{3}-\d{3}-\d{4}$/.test(t) ? t.replace(/-/g, "") : null;
}

export function groupedCustomerId(id: string): string {
  return /^\d{10}$/.test(id) ? `${id.slice(0, 3)}-${id.slice(3, 6)}-${id.slice(6)}` : id;
}

export interface GoogleTokenForm {
  customerId: string;
  loginCustomerId: string;
  oauthClientId: string;
  oauthClientSecret: string;
  refreshToken: string;
}

export function googleTokenProblem(f: GoogleTokenForm): string | null {
  if (customerDigits(f.customerId) === null) return "Customer ID is the 10-digit number at the top of Google Ads, like 123-456-7890.";
  if (f.loginCustomerId.trim() !== "" && customerDigits(f.loginCustomerId) === null) {
    return "Manager account ID is a 10-digit number, like 123-456-7890.";
  }
  const blank = (["oauthClientId", "oauthClientSecret", "refreshToken"] as const).filter((k) => f[k].trim() === "");
  return blank.length > 0 ? `Fill in ${blank.join(", ")}.` : null;
}

export function googleTokenCredentials(f: GoogleTokenForm) {
  const login = customerDigits(f.loginCustomerId);
  return {
    source: "google_ads_planner",
    customerId: customerDigits(f.customerId),
    refreshToken: f.refreshToken.trim(),
    oauthClientId: f.oauthClientId.trim(),
    oauthClientSecret: f.oauthClientSecret.trim(),
    ...(login ? { loginCustomerId: login } : {}),
  };
}

const KEYWORD_HEADINGS = ["keyword", "keywords", "phrase", "term", "search term", "query"];
const COUNTRY_HEADINGS = ["country", "country code", "country_code", "storefront", "market", "locale", "region"];

function cellsOf(line: string): string[] {
  let best = [line];
  for (const sep of [",", "\t", ";"]) {
    const parts = line.split(sep);
    if (parts.length > best.length) best = parts;
  }
  return best.map((c) => c.trim().toLowerCase().replace(/^\uFEFF/, "").replace(/^"(.*)"$/, "$1"));
}

// The header of a popularity CSV among its first ten lines, and the rows after it.
export function csvHeader(text: string): { line: number; hasCountry: boolean; rows: number } | null {
  const lines = text.split(/\r?\n/);
  for (let i = 0; i < Math.min(10, lines.length); i++) {
    const cells = cellsOf(lines[i]);
    if (cells.some((c) => KEYWORD_HEADINGS.includes(c))) {
      return {
        line: i,
        hasCountry: cells.some((c) => COUNTRY_HEADINGS.includes(c)),
        rows: lines.slice(i + 1).filter((l) => l.trim() !== "").length,
      };
    }
  }
  return null;
}

export interface Calibration {
  pairs?: number;
  spearman?: number | null;
  meanAbsError?: number | null;
  bandAgreement?: number | null;
  belowFloor?: number;
  belowFloorLow?: number | null;
}

export function accuracyLine(c: Calibration): string {
  const pairs = c.pairs ?? 0;
  if (c.spearman === null || c.spearman === undefined) {
    return `Not enough phrases with real popularity yet (${pairs} phrases; 10 needed) to measure estimate accuracy.`;
  }
  let text = `Estimates vs real popularity over ${pairs} phrases: rank match ${Math.round(c.spearman * 100)}/100 (100 is perfect), ` +
    `average gap ${Math.round(c.meanAbsError ?? 0)} points, same demand band ${Math.round((c.bandAgreement ?? 0) * 100)}% of the time.`;
  if ((c.belowFloor ?? 0) > 0) text += ` Below Apple's floor: the estimate also rates ${c.belowFloorLow ?? 0} of ${c.belowFloor} low.`;
  return text;
}
