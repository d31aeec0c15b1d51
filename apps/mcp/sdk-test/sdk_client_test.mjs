// The official MCP SDK client drives vorlaquin-mcp end to end: tools/list gives the catalogue in
// order, the first tool call launches the built desktop app on a temporary data folder, add_app
// queues a job, get_overview lists the new project, get_project_board condenses its board,
// list_markets answers for Google Play and refuses an argument its schema lacks, and
// update_project on an unknown id is a tool error with its hint.
//
// Usage: node sdk_client_test.mjs <vorlaquin-mcp> <vorlaquin-desktop>
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [mcpPath, desktopPath] = process.argv.slice(2);
if (!mcpPath || !desktopPath) {
  console.error("usage: node sdk_client_test.mjs <vorlaquin-mcp> <vorlaquin-desktop>");
  process.exit(2);
}

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "vorlaquin-mcp-sdk-"));

// The desktop app started by the server runs in its own session; it is found by its data folder.
function stopLaunchedApps() {
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const environ = fs.readFileSync(`/proc/${pid}/environ`, "latin1").split("\0");
      const exe = fs.readlinkSync(`/proc/${pid}/exe`);
      if (path.basename(exe) === "vorlaquin-desktop" && environ.includes(`VORLAQUIN_DATA_DIR=${dataDir}`)) {
        process.kill(Number(pid), "SIGTERM");
      }
    } catch {
      // not ours, or already gone
    }
  }
}

// The catalogue's tools in their fixed order.
const catalogueOrder = [
  "get_overview", "get_project_board", "get_term_detail", "list_markets", "get_ai_status",
  "get_popularity_status", "list_rank_alerts", "get_optimizer", "get_publish_preview",
  "get_screenshots", "popular_searches", "get_ratings", "get_volume_calibration",
  "list_rival_changes", "get_app_facts", "get_next_version", "list_console_apps", "search_store",
  "get_assistant_thread", "get_change_impact", "get_dashboard", "get_app_insights", "list_actions",
  "set_action_status", "get_search_terms", "get_ads_plan", "get_ads_bids", "select_ads_account",
  "create_ads_campaign", "get_audit", "run_audit", "dismiss_audit_competitor",
  "add_audit_competitor", "add_app", "link_released_app", "add_console_apps",
  "brainstorm_project", "update_project", "set_project_markets", "move_project", "remove_project",
  "resync_project", "save_folder", "remove_folder", "add_keywords", "edit_keyword",
  "remove_keywords", "dont_target", "localize_keyword", "suggest_keywords", "set_market_phrase",
  "run_rank_check", "fetch_popularity",
];

// One request straight to the app's socket (authenticated with its token), to set up state that
// no tool of this test writes.
function appRequest(method, params) {
  const token = fs.readFileSync(path.join(dataDir, "mcp.token"), "utf8").trim();
  return new Promise((resolve, reject) => {
    const socket = net.createConnection(path.join(dataDir, "mcp.sock"));
    let buffer = "";
    socket.on("error", reject);
    socket.on("connect", () => {
      socket.write(JSON.stringify({ jsonrpc: "2.0", id: 1, method: "auth", params: { token } }) + "\n");
    });
    socket.on("data", (chunk) => {
      buffer += chunk;
      for (let nl = buffer.indexOf("\n"); nl >= 0; nl = buffer.indexOf("\n")) {
        const reply = JSON.parse(buffer.slice(0, nl));
        buffer = buffer.slice(nl + 1);
        // The app serves a connection's requests side by side: the request waits for the auth reply.
        if (reply.id === 1 && !reply.error) {
          socket.write(JSON.stringify({ jsonrpc: "2.0", id: 2, method, params }) + "\n");
          continue;
        }
        socket.end();
        if (reply.error) reject(new Error(`${method}: ${JSON.stringify(reply.error)}`));
        else resolve(reply.result);
      }
    });
  });
}

function outcome(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, "text");
  return JSON.parse(result.content[0].text);
}

const transport = new StdioClientTransport({
  command: mcpPath,
  args: [],
  env: {
    PATH: process.env.PATH ?? "/usr/bin:/bin",
    HOME: dataDir,
    VORLAQUIN_DATA_DIR: dataDir,
    VORLAQUIN_APP_PATH: desktopPath,
    // Store requests of the queued job fail fast instead of reaching the internet.
    VORLAQUIN_PROXY: "http://127.0.0.1:9",
    ASAN_OPTIONS: "detect_leaks=0",
  },
  stderr: "inherit",
});
const client = new Client({ name: "vorlaquin-sdk-test", version: "1.0.0" });

try {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "vorlaquin");

  const { tools } = await client.listTools();
  const names = tools.map((tool) => tool.name);
  assert.deepEqual(names.slice(0, catalogueOrder.length), catalogueOrder);
  assert.equal(names.at(-1), "wait_for_jobs");
  for (const tool of tools) {
    assert.equal(tool.inputSchema.type, "object", tool.name);
    assert.equal(tool.annotations.title, tool.title, tool.name);
  }

  const added = await client.callTool(
    { name: "add_app", arguments: { store: "apple", app: "284882215", kind: "mine" } },
    undefined,
    { timeout: 120_000 },
  );
  const queued = outcome(added);
  assert.equal(added.isError, false, JSON.stringify(queued));
  assert.equal(queued.ok, true);
  assert.equal(queued.queued, true);
  assert.ok(Array.isArray(queued.activeJobs));
  assert.match(queued.next, /wait_for_jobs/);

  const overview = outcome(await client.callTool({ name: "get_overview", arguments: {} }));
  assert.ok(Array.isArray(overview.projects), JSON.stringify(overview));
  assert.ok(
    overview.projects.some((project) => project.appId === "284882215" && project.store === "apple"),
    JSON.stringify(overview.projects),
  );

  const project = overview.projects.find((p) => p.appId === "284882215");
  for (const label of ["photo editor", "video maker"]) {
    await appRequest("dispatch", {
      action: { type: "keyword.add", projectId: project.id, label, localize: false, section: "listing" },
    });
  }
  const boardResult = await client.callTool({ name: "get_project_board", arguments: { projectId: project.id } });
  const board = outcome(boardResult);
  assert.equal(boardResult.isError, false, JSON.stringify(board));
  assert.equal(board.project.id, project.id);
  const rows = Object.values(board.sections).flat();
  assert.deepEqual(rows.map((row) => row.label).sort(), ["photo editor", "video maker"], JSON.stringify(board));
  assert.ok(Array.isArray(board.shownMarkets) && board.shownMarkets.length >= 1, JSON.stringify(board));
  assert.equal(typeof board.legend, "string");

  const markets = outcome(await client.callTool({ name: "list_markets", arguments: { store: "google" } }));
  assert.equal(markets.count, 53, JSON.stringify(markets).slice(0, 400));
  assert.equal(markets.markets.length, 53);
  const extra = await client.callTool({ name: "list_markets", arguments: { store: "google", region: "eu" } });
  assert.equal(extra.isError, true);
  assert.equal(outcome(extra).error.code, "invalid_input");

  const missing = await client.callTool({
    name: "update_project",
    arguments: { projectId: "999999", name: "Nope" },
  });
  assert.equal(missing.isError, true);
  const refusal = outcome(missing);
  assert.equal(refusal.error.code, "not_found", JSON.stringify(refusal));
  assert.equal(refusal.hint, "The id does not exist. Re-read ids with get_overview / get_project_board.");
  console.log("sdk client test passed");
} finally {
  await client.close().catch(() => {});
  stopLaunchedApps();
  fs.rmSync(dataDir, { recursive: true, force: true });
}
