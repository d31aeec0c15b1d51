// The official MCP SDK client drives vorlaquin-mcp end to end: the first tool call launches the
// built desktop app on a temporary data folder, add_app queues a job, get_overview lists the new
// project and update_project on an unknown id is a tool error with its hint.
//
// Usage: node sdk_client_test.mjs <vorlaquin-mcp> <vorlaquin-desktop>
import assert from "node:assert/strict";
import fs from "node:fs";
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
  for (const name of ["add_app", "get_overview", "update_project"]) {
    assert.ok(names.includes(name), `tools/list lacks ${name}`);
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
