// The MCP clients tab: registering the MCP server with AI clients, the config for other clients,
// and the local HTTP address with its token.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import type { UiError } from "../backend";
import { describeError } from "../lib/errors";
import { cursorInstallLink, fixedPort, httpConfigs, maskToken, serverPath, staleText, stdioConfig } from "../lib/mcp-settings";
import { useDispatch } from "../lib/queries";
import { toast } from "../lib/toasts";
import { Button, Segmented } from "./kit";

interface McpClient { id: string; name: string; detected?: boolean; installed?: boolean; stale?: boolean }
interface HttpStatus { enabled: boolean; running: boolean; port?: number | null; fixedPort?: number | null; url?: string | null; token?: string | null; error?: string | null }

const COPY_FAILED = "Couldn't copy. Select the text and copy it.";

function copy(text: string, done: string) {
  navigator.clipboard.writeText(text).then(() => toast.success(done), () => toast.error(COPY_FAILED));
}

function Clients({ path }: { path: string | null }) {
  const clients = useQuery<McpClient[], UiError>({ queryKey: ["mcp"], queryFn: () => api.mcpClients<McpClient[]>() });
  const dispatch = useDispatch();
  const list = clients.data ?? [];
  const stale = staleText(list.filter((c) => c.stale).length);
  const send = (type: string, client: string) => void dispatch.send({ type, client }).catch(() => {});
  return (
    <section>
      <h2>Use Vorlaquin from your AI tools</h2>
      <p className="muted">{stale ?? "The MCP server lets coding agents read your rankings and run the same actions as this app. Vorlaquin must be running."}</p>
      {clients.isError && <p className="error" role="alert">{describeError(clients.error)}</p>}
      <ul className="accounts">
        {list.map((c) => (
          <li key={c.id}>
            <strong>{c.name}</strong>{" "}
            <span className="muted">
              {c.stale ? "Points at a moved or older copy of Vorlaquin. Update to fix it." : c.installed ? "Installed"
                : c.detected ? "Found on this computer" : "Not found on this computer"}
            </span>
            {c.stale ? <span className="tag warn">Needs update</span> : c.installed && <span className="tag">Installed</span>}
            {c.stale && <Button onClick={() => send("mcp.install", c.id)}>Update</Button>}
            {c.installed && <Button variant="ghost" onClick={() => send("mcp.uninstall", c.id)}>Remove</Button>}
            {!c.installed && <Button disabled={!c.detected} onClick={() => send("mcp.install", c.id)}>Install</Button>}
            {c.id === "cursor" && !c.installed && path && (
              <Button variant="ghost" onClick={() => void api.openExternal(cursorInstallLink(path)).catch(() => {})}>Add to Cursor</Button>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}

function HttpAddress() {
  const status = useQuery<HttpStatus, UiError>({ queryKey: ["mcp", "http"], queryFn: () => api.mcpHttpStatus<HttpStatus>() });
  const dispatch = useDispatch();
  const [mode, setMode] = useState<"auto" | "fixed" | null>(null);
  const [portText, setPortText] = useState("");
  const [showToken, setShowToken] = useState(false);
  if (status.isError) return <p className="error" role="alert">{describeError(status.error)}</p>;
  const s = status.data;
  if (!s) return null;
  const storedMode = s.fixedPort ? "fixed" : "auto";
  const chosen = mode ?? storedMode;
  const typed = portText === "" && s.fixedPort ? String(s.fixedPort) : portText;
  const port = fixedPort(typed);
  const canApply = chosen === "fixed" ? port !== null && port !== s.fixedPort : storedMode !== "auto";
  const set = (enabled: boolean, extra: Record<string, unknown> = {}) =>
    void dispatch.send({ type: "mcp.http.set", enabled, ...extra }).catch(() => {});
  const rotate = () => {
    if (window.confirm("Make a new token? Clients using the current one stop working until you paste the new config.")) {
      void dispatch.send({ type: "mcp.http.rotate" }).catch(() => {});
    }
  };
  return (
    <section>
      <h2>Local HTTP address</h2>
      <p className="muted">For AI tools that connect by URL. Off unless you turn it on; only this computer can reach it, and every request needs the token.</p>
      <label className="field-inline">
        <input type="checkbox" role="switch" checked={s.enabled} disabled={dispatch.pending}
          onChange={(e) => set(e.target.checked, e.target.checked && s.fixedPort ? { port: s.fixedPort } : {})} />
        Serve MCP over HTTP <small className="muted">{s.error || (s.running ? "Running" : "Off")}</small>
        {s.enabled && !s.running && <span className="tag warn">Not running</span>}
      </label>
      {s.enabled && (
        <div>
          <Segmented label="Port" value={chosen} onChange={setMode}
            options={[{ value: "auto", label: "Automatic" }, { value: "fixed", label: "Fixed" }]} />
          <small className="muted">{chosen === "auto" ? "Picked once, then kept while it stays free." : "Use a port from 1024 to 65535 that nothing else uses."}</small>
          {chosen === "fixed" && (
            <label className="field">
              <span>Port number</span>
              <input inputMode="numeric" value={typed} onChange={(e) => setPortText(e.target.value)} />
              {port === null && <small className="error" role="alert">1024–65535</small>}
            </label>
          )}
          <Button disabled={!canApply} onClick={() => set(true, chosen === "fixed" && port ? { port } : {})}>Apply</Button>
        </div>
      )}
      {s.running && s.url && s.token && (
        <div>
          <div className="field">
            <span>Address</span>
            <code>{s.url}</code> <Button variant="ghost" onClick={() => copy(s.url as string, "Address copied")}>Copy</Button>
            <small className="muted">This computer only. Other devices can't reach it.</small>
          </div>
          <div className="field">
            <span>Token</span>
            <code aria-label="Token">{showToken ? s.token : maskToken(s.token)}</code>
            <span>
              <Button variant="ghost" onClick={() => setShowToken(!showToken)}>{showToken ? "Hide" : "Show"}</Button>
              <Button variant="ghost" onClick={() => copy(s.token as string, "Token copied")}>Copy</Button>
              <Button variant="ghost" onClick={rotate}>New token</Button>
            </span>
            <small className="muted">Clients send it as a bearer token. Keep it private.</small>
          </div>
          {httpConfigs(s.url, s.token).map((c) => (
            <div key={c.name} className="field">
              <span>{c.name}</span>
              <small className="muted">{c.help}</small>
              <pre className="raw">{c.text}</pre>
              <Button variant="ghost" onClick={() => copy(c.text, `${c.name} config copied`)}>Copy config</Button>
            </div>
          ))}
        </div>
      )}
    </section>
  );
}

export function McpSettings() {
  const info = useQuery<{ mcpBinary?: string | null }, UiError>({ queryKey: ["appInfo"], queryFn: () => api.appInfo() });
  const path = info.isSuccess ? info.data.mcpBinary ?? null : null;
  const config = stdioConfig(serverPath(path));
  return (
    <div>
      <Clients path={path} />
      <section>
        <h2>Other clients</h2>
        <p className="muted">Add this to any client that reads an MCP JSON config.</p>
        <pre className="raw">{config}</pre>
        <Button variant="ghost" onClick={() => copy(config, "Config copied")}>Copy config</Button>
      </section>
      <HttpAddress />
    </div>
  );
}
