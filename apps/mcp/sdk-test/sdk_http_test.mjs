// The official MCP SDK client's Streamable HTTP transport against the desktop app's MCP-over-HTTP
// endpoint: the app starts on a temporary data folder whose mcp-http.json switches the endpoint on,
// the client lists the tools with the bearer token and calls get_overview, which the endpoint's
// MCP server answers through the app's own mcp.sock. No log line may hold the token.
//
// Usage: node sdk_http_test.mjs <vorlaquin-desktop>
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [desktopPath] = process.argv.slice(2);
if (!desktopPath) {
  console.error("usage: node sdk_http_test.mjs <vorlaquin-desktop>");
  process.exit(2);
}

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "vorlaquin-mcp-http-sdk-"));
const token = crypto.randomBytes(32).toString("hex");
fs.writeFileSync(
  path.join(dataDir, "mcp-http.json"),
  JSON.stringify({ enabled: true, port: null, lastPort: null, token }),
  { mode: 0o600 },
);

let output = "";
const app = spawn(desktopPath, [], {
  env: {
    PATH: process.env.PATH ?? "/usr/bin:/bin",
    HOME: dataDir,
    VORLAQUIN_DATA_DIR: dataDir,
    VORLAQUIN_PROXY: "http://127.0.0.1:9",
    ASAN_OPTIONS: "detect_leaks=0",
  },
  stdio: ["ignore", "pipe", "pipe"],
});
app.stdout.on("data", (chunk) => (output += chunk));
app.stderr.on("data", (chunk) => (output += chunk));

// The endpoint remembers the port it chose in the settings file once it listens.
async function endpointPort() {
  const deadline = Date.now() + 120_000;
  while (Date.now() < deadline) {
    try {
      const settings = JSON.parse(fs.readFileSync(path.join(dataDir, "mcp-http.json"), "utf8"));
      if (settings.lastPort) return settings.lastPort;
    } catch {
      // not rewritten yet
    }
    if (app.exitCode !== null) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the endpoint did not start:\n${output}`);
}

const client = new Client({ name: "vorlaquin-sdk-http-test", version: "1.0.0" });
try {
  const port = await endpointPort();
  const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "vorlaquin");

  const { tools } = await client.listTools();
  assert.ok(
    tools.some((tool) => tool.name === "get_overview"),
    `tools/list lacks get_overview: ${tools.map((tool) => tool.name)}`,
  );
  const overview = await client.callTool({ name: "get_overview", arguments: {} }, undefined, {
    timeout: 120_000,
  });
  assert.ok(Array.isArray(overview.content) && overview.content.length > 0, JSON.stringify(overview));
  assert.equal(overview.content[0].type, "text");

  const refused = await fetch(`http://127.0.0.1:${port}/mcp`, {
    method: "POST",
    headers: { Authorization: `Bearer ${"0".repeat(64)}`, "Content-Type": "application/json" },
    body: JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" }),
  });
  assert.equal(refused.status, 401);
  assert.equal(refused.headers.get("www-authenticate"), "Bearer");
  console.log("sdk http test passed");
} finally {
  await client.close().catch(() => {});
  app.kill("SIGTERM");
  await new Promise((resolve) => {
    if (app.exitCode !== null) resolve();
    else app.once("exit", resolve);
  });
  assert.ok(!output.includes(token), "a log line holds the bearer token");
  fs.rmSync(dataDir, { recursive: true, force: true });
}
