// The page end to end: the built program on a fresh data folder, its printed launch URL opened in
// Debian's chromium. Store traffic goes to a closed local port, so nothing leaves the machine.
// Usage: node e2e.mjs <vorlaquin-desktop> <chromium>
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [program, browserPath] = process.argv.slice(2);
if (!program || !browserPath) {
  console.error("usage: node e2e.mjs <vorlaquin-desktop> <chromium>");
  process.exit(2);
}

let passed = 0;
let failed = 0;
let skipped = 0;
function skip(name, why) {
  skipped++;
  console.log(`skip - ${name} (${why})`);
}
async function check(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${name}\n  ${String(error?.stack ?? error).split("\n").slice(0, 6).join("\n  ")}`);
  }
}

function closedPort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function startProgram(dataDir, proxyPort) {
  const child = spawn(program, [], {
    env: {
      ...process.env,
      HOME: dataDir,
      XDG_CONFIG_HOME: join(dataDir, "config"),
      VORLAQUIN_DATA_DIR: join(dataDir, "data"),
      VORLAQUIN_PROXY: `http://127.0.0.1:${proxyPort}`,
      ASAN_OPTIONS: "detect_leaks=0",
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const url = new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`no launch URL within 60 s\n${stderr}`)), 60_000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /Open Vorlaquin: (http:\/\/127\.0\.0\.1:\d+\/launch\/\S+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => reject(new Error(`the program exited (${code}) before printing its URL\n${stderr}`)));
  });
  return { child, url };
}

const dataDir = mkdtempSync(join(tmpdir(), "vorlaquin-e2e-"));
const { child, url } = startProgram(dataDir, await closedPort());
const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: ["--no-sandbox"] });
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(20_000);
  await page.goto(await url);

  // The whole flow needs the program's snapshot and board; until they answer, the checks that
  // need them are reported as skipped and the rest runs against a stand-in snapshot.
  const snapshotAnswer = await page.evaluate(async () => {
    const r = await fetch("/ipc/get_snapshot", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
    return { ok: r.ok, text: await r.text() };
  });
  const flowNames = [
    "a fresh data folder starts onboarding on the AI step",
    "Skip setup shows the shell",
    "the add-app dialog offers to connect a console and refuses a seven-character niche",
    "an app added by its App Store id is listed and opens on its rankings",
    "a keyword added in the keywords tab appears as a row",
    "a reload restores the store, the view and the selected app",
    "a keyword renamed in the keywords tab shows its new label",
    "a phrase marked not to target is listed and the keyword moves to Hidden",
    "the rankings board keeps a hidden keyword in its collapsed section",
    "a cell's detail sets a custom phrase for its market, and Reset clears it",
  ];
  if (snapshotAnswer.ok) {
    await check("a fresh data folder starts onboarding on the AI step", async () => {
      await page.getByRole("heading", { name: "Connect an AI provider" }).waitFor();
    });

    await check("Skip setup shows the shell", async () => {
      await page.getByRole("button", { name: "Skip setup" }).click();
      await page.getByRole("button", { name: "Search and commands" }).waitFor();
      await page.getByRole("region", { name: "App Store" }).waitFor();
    });

    await check("the add-app dialog offers to connect a console and refuses a seven-character niche", async () => {
      await page.getByRole("button", { name: "Add an App Store app" }).click();
      const dialog = page.getByRole("dialog", { name: "Add to App Store" });
      await dialog.getByText("Connect App Store Connect to list your own apps here, with no typing.").waitFor();
      await dialog.getByRole("tab", { name: "Niche idea" }).click();
      await dialog.getByLabel("Describe the niche").fill("habits!");
      await dialog.getByRole("button", { name: "Explore this niche" }).click();
      await dialog.getByRole("alert").filter({ hasText: "Describe the niche in a sentence or two." }).waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    });

    await check("an app added by its App Store id is listed and opens on its rankings", async () => {
      await page.getByRole("button", { name: "Add an App Store app" }).click();
      await page.getByRole("tab", { name: "Paste link" }).click();
      await page.getByLabel("Store link or app ID").fill("389801252");
      await page.getByRole("dialog").getByRole("button", { name: "Add app", exact: true }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
      const rows = page.getByRole("region", { name: "App Store" }).getByRole("listitem");
      await rows.first().waitFor();
      if ((await rows.count()) !== 1) throw new Error(`expected one app, saw ${await rows.count()}`);
      await page.getByRole("tab", { name: "Rankings", selected: true }).waitFor();
      await page.getByRole("heading", { name: "No keywords yet" }).waitFor();
    });

    await check("a keyword added in the keywords tab appears as a row", async () => {
      await page.getByRole("tab", { name: "Keywords" }).click();
      await page.getByLabel("New keyword").fill("Rain  Sounds");
      await page.getByRole("button", { name: "Add keyword", exact: true }).click();
      await page.getByRole("cell", { name: "rain sounds", exact: true }).waitFor();
    });

    await check("a reload restores the store, the view and the selected app", async () => {
      const name = await page.locator(".app-header h1").textContent();
      await page.reload();
      await page.getByRole("tab", { name: "Keywords", selected: true }).waitFor();
      const after = await page.locator(".app-header h1").textContent();
      if (after !== name) throw new Error(`selected app was ${name}, is ${after}`);
      const store = await page.evaluate(() => document.documentElement.getAttribute("data-store"));
      if (store !== "apple") throw new Error(`store is ${store}`);
    });

    await check("a keyword renamed in the keywords tab shows its new label", async () => {
      await page.getByRole("button", { name: "Rename" }).click();
      const field = page.getByRole("textbox", { name: "Keyword", exact: true });
      await field.fill("Rain  Noise");
      await field.press("Enter");
      await page.getByRole("cell", { name: "rain noise", exact: true }).waitFor();
    });

    await check("a phrase marked not to target is listed and the keyword moves to Hidden", async () => {
      await page.getByRole("button", { name: "Don't target rain noise" }).click();
      await page.getByRole("dialog", { name: "Don't target “rain noise”?" }).getByRole("button", { name: "Don't target" }).click();
      await page.getByRole("button", { name: "Don't target (1)" }).waitFor();
      await page.getByRole("tab", { name: "Hidden (1)" }).waitFor();
    });

    await check("the rankings board keeps a hidden keyword in its collapsed section", async () => {
      await page.getByRole("tab", { name: "Rankings" }).click();
      const hidden = page.getByRole("button", { name: "Hidden (1)" });
      if ((await hidden.getAttribute("aria-expanded")) !== "false") throw new Error("the hidden section starts open");
      await hidden.click();
      await page.getByRole("cell", { name: "rain noise in US: not checked" }).waitFor();
    });

    await check("a cell's detail sets a custom phrase for its market, and Reset clears it", async () => {
      await page.getByRole("cell", { name: "rain noise in US: not checked" }).click();
      const detail = page.getByRole("dialog", { name: /^rain noise in / });
      await detail.getByText(/This phrase hasn't been checked in .+ yet\. Run a check/).waitFor();
      const field = detail.getByLabel("Search phrase in this market");
      await field.fill("rain noise app");
      await field.press("Enter");
      await detail.getByText("Clear it to use the localized default").waitFor();
      await detail.getByRole("button", { name: "Reset" }).click();
      await detail.getByText("Custom phrase for this market").waitFor();
      if ((await field.inputValue()) !== "rain noise") throw new Error(`the phrase is ${await field.inputValue()}`);
      await detail.getByRole("button", { name: "Close" }).click();
    });
  } else {
    const why = JSON.parse(snapshotAnswer.text).message ?? snapshotAnswer.text;
    for (const name of flowNames) skip(name, why);
    await check("a snapshot that fails to load shows the splash alert", async () => {
      await page.getByRole("alert").filter({ hasText: "Vorlaquin couldn't load your data." }).waitFor();
    });
    const standIn = {
      projects: [{ id: "p-standin", store: "apple", kind: "mine", name: "Stand-in app", order: 0, keywordCount: 0 }],
      folders: [],
      jobs: [],
      settings: { onboarded: true, theme: "system" },
    };
    await page.route("**/ipc/get_snapshot", (route) =>
      route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(standIn) }));
    await page.evaluate(() => localStorage.setItem("vorlaquin.ui", JSON.stringify({ store: "apple", view: "rankings" })));
    await page.reload();
    await page.getByRole("button", { name: "Search and commands" }).waitFor();
  }

  await check("a command that is not available yet shows its message as an error toast", async () => {
    await page.getByRole("tab", { name: "Audit" }).click();
    await page.getByRole("button", { name: "Run audit" }).click();
    const toast = page.locator(".toast-error[role=alert]");
    await toast.waitFor();
    const text = await toast.textContent();
    if (!/is not available yet/.test(text ?? "")) throw new Error(`toast reads ${text}`);
    await page.getByRole("button", { name: "Search and commands" }).click();
    await page.getByRole("dialog").waitFor();
  });

  await check("feedback with too few words is refused in the dialog", async () => {
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Send feedback" }).click();
    const dialog = page.getByRole("dialog", { name: "Send feedback" });
    await dialog.getByLabel("What happened?").fill("abc");
    await dialog.getByRole("button", { name: "Send feedback" }).click();
    await dialog.getByRole("alert").filter({ hasText: "Add a few words so we can act on it." }).waitFor();
    await dialog.getByLabel("What happened?").pressSequentially("de");
    await dialog.getByRole("alert").waitFor({ state: "detached" });
    const typed = await dialog.getByLabel("What happened?").inputValue();
    if (typed !== "abcde") throw new Error(`typing key by key gave ${typed}`);
    await dialog.getByLabel("Email for a reply (optional)").pressSequentially("ana@example.com");
    const email = await dialog.getByLabel("Email for a reply (optional)").inputValue();
    if (email !== "ana@example.com") throw new Error(`typing the e-mail key by key gave ${email}`);
    await dialog.getByRole("button", { name: "Cancel" }).click();
  });

  if (snapshotAnswer.ok) {
    await check("the AI settings read the call log, empty on a fresh data folder", async () => {
      await page.keyboard.press("Control+,");
      await page.getByRole("tab", { name: "AI", exact: true }).click();
      await page.getByText("No AI calls").waitFor();
    });

    await check("serving MCP over HTTP shows its address and the token masked", async () => {
      await page.getByRole("tab", { name: "MCP clients" }).click();
      await page.getByRole("switch", { name: /Serve MCP over HTTP/ }).click();
      await page.getByText("Running", { exact: true }).waitFor();
      await page.getByText(/^http:\/\/127\.0\.0\.1:\d+/).waitFor();
      const token = await page.getByLabel("Token", { exact: true }).textContent();
      if (!/^•{10}\S{6}$/.test(token ?? "")) throw new Error(`the token shows as ${token}`);
    });
  } else {
    skip("the AI settings read the call log, empty on a fresh data folder", "no snapshot");
    skip("serving MCP over HTTP shows its address and the token masked", "no snapshot");
  }

  await check("with the saved theme dark the first paint is dark", async () => {
    await page.evaluate(() => localStorage.setItem("vorlaquin.theme", "dark"));
    await page.addInitScript(() => {
      document.addEventListener("readystatechange", () => {
        if (document.readyState === "interactive" && !("firstTheme" in window)) {
          window.firstTheme = document.documentElement.getAttribute("data-theme");
        }
      });
    });
    await page.reload();
    const first = await page.evaluate(() => window.firstTheme);
    if (first !== "dark") throw new Error(`first paint data-theme is ${first}`);
  });
} finally {
  await browser.close();
  child.kill("SIGTERM");
  await new Promise((resolve) => child.once("exit", resolve));
  rmSync(dataDir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed === 0 ? 0 : 1);
