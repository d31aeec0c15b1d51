import { describe, expect, it } from "vitest";
import { cursorInstallLink, fixedPort, httpConfigs, maskToken, serverPath, staleText, stdioConfig } from "../src/lib/mcp-settings";

describe("MCP clients tab", () => {
  it.each([["abcdef", "••••••"], ["0123456789abcdef", "••••••••••abcdef"], ["", ""]])("token %j shows %j", (token, shown) => {
    expect(maskToken(token)).toBe(shown);
  });

  it.each([["80", null], ["1024", 1024], ["65535", 65535], ["65536", null], ["8080.5", null], (["", null])])("port %j", (text, port) => {
    expect(fixedPort(text)).toBe(port);
  });

  it("describes the stdio server and the Cursor install link from the server path", () => {
    expect(serverPath(null)).toBe("/Applications/Vorlaquin.app/Contents/MacOS/vorlaquin-mcp");
    expect(JSON.parse(stdioConfig("/opt/v/vorlaquin-mcp"))).toEqual({ mcpServers: { vorlaquin: { command: "/opt/v/vorlaquin-mcp", args: [] } } });
    const link = new URL(cursorInstallLink("/opt/vörlaquin-mcp"));
    expect([link.pathname, link.searchParams.get("name")]).toEqual(["/en/install-mcp", "vorlaquin"]);
    const config = new TextDecoder().decode(Uint8Array.from(atob(link.searchParams.get("config") ?? ""), (c) => c.charCodeAt(0)));
    expect(JSON.parse(config)).toEqual({ command: "/opt/vörlaquin-mcp", args: [] });
  });

  it.each([
    [0, null],
    [1, "One client points at a moved or older copy of Vorlaquin, so its tools won't load. Press Update."],
    [3, "3 clients point at a moved or older copy of Vorlaquin, so its tools won't load. Press Update."],
  ])("%i stale clients", (n, text) => {
    expect(staleText(n)).toBe(text);
  });

  it("builds the ready-made configs for the HTTP address", () => {
    const [claude, cursor, desktop, other] = httpConfigs("http://127.0.0.1:7401/mcp", "tok");
    expect(claude.text).toBe('claude mcp add --transport http vorlaquin http://127.0.0.1:7401/mcp --header "Authorization: Bearer tok"');
    expect(JSON.parse(cursor.text).mcpServers.vorlaquin).toEqual({ url: "http://127.0.0.1:7401/mcp", headers: { Authorization: "Bearer tok" } });
    expect(JSON.parse(desktop.text).mcpServers.vorlaquin.env).toEqual({ VORLAQUIN_AUTH: "Bearer tok" });
    expect(other.text).toBe("URL: http://127.0.0.1:7401/mcp\nHeader: Authorization: Bearer tok");
  });
});
