// The MCP clients tab's texts: the server entry, the masked token, the port rule and the
// ready-made configs for the local HTTP address.

export const DEFAULT_SERVER_PATH = "/Applications/Vorlaquin.app/Contents/MacOS/vorlaquin-mcp";

export function serverPath(mcpBinary: string | null | undefined): string {
  return mcpBinary || DEFAULT_SERVER_PATH;
}

export function stdioConfig(path: string): string {
  return JSON.stringify({ mcpServers: { vorlaquin: { command: path, args: [] } } }, null, 2);
}

function base64Utf8(text: string): string {
  let binary = "";
  for (const b of new TextEncoder().encode(text)) binary += String.fromCharCode(b);
  return btoa(binary);
}

export function cursorInstallLink(path: string): string {
  const config = base64Utf8(JSON.stringify({ command: path, args: [] }));
  return `https://cursor.com/en/install-mcp?name=vorlaquin&config=${encodeURIComponent(config)}`;
}

export function maskToken(token: string): string {
  const chars = Array.from(token);
  return chars.length <= 6 ? "•".repeat(chars.length) : "•".repeat(10) + chars.slice(-6).join("");
}

// A fixed port as typed: a whole number from 1024 to 65535.
export function fixedPort(text: string): number | null {
  if (!/^\d+$/.test(text.trim())) return null;
  const n = Number(text.trim());
  return n >= 1024 && n <= 65535 ? n : null;
}

export function staleText(count: number): string | null {
  if (count === 0) return null;
  return count === 1
    ? "One client points at a moved or older copy of Vorlaquin, so its tools won't load. Press Update."
    : `${count} clients point at a moved or older copy of Vorlaquin, so its tools won't load. Press Update.`;
}

export function httpConfigs(url: string, token: string): { name: string; help: string; text: string }[] {
  const bearer = `Bearer ${token}`;
  return [
    { name: "Claude Code", help: "Run this in Terminal.",
      text: `claude mcp add --transport http vorlaquin ${url} --header "Authorization: ${bearer}"` },
    { name: "Cursor", help: "Add to ~/.cursor/mcp.json.",
      text: JSON.stringify({ mcpServers: { vorlaquin: { url, headers: { Authorization: bearer } } } }, null, 2) },
    { name: "Claude Desktop", help: "Needs Node.js. Install above is simpler for Claude Desktop.",
      text: JSON.stringify({ mcpServers: { vorlaquin: {
        command: "npx",
        args: ["-y", "mcp-remote", url, "--transport", "http-only", "--allow-http", "--header", "Authorization:${VORLAQUIN_AUTH}"],
        env: { VORLAQUIN_AUTH: bearer },
      } } }, null, 2) },
    { name: "Other clients", help: "Streamable HTTP with a bearer token.", text: `URL: ${url}\nHeader: Authorization: ${bearer}` },
  ];
}
