// The settings' Updates and About tabs.
import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import type { UiError } from "../backend";
import type { UpdateStatus } from "../lib/sidebar";
import { useDispatch } from "../lib/queries";
import { Button, Spinner } from "./kit";

function updateHelp(s: UpdateStatus): string {
  switch (s.state) {
    case "available": return `Version ${s.latest ?? "?"} is ready to download. ${s.notes ?? ""}`.trim();
    case "ready": return "Restart Vorlaquin to finish updating.";
    case "error": return s.error || "The update check failed.";
    default: return "You're on the latest version.";
  }
}

export function UpdatesStatus() {
  const status = useQuery<UpdateStatus, UiError>({ queryKey: ["updates"], queryFn: () => api.updateStatus<UpdateStatus>() });
  const dispatch = useDispatch();
  if (status.isError) return <p className="error" role="alert">{status.error.message}</p>;
  const s = status.data;
  if (!s) return <Spinner label="Loading" />;
  const send = (type: string) => void dispatch.send({ type }).catch(() => {});
  return (
    <div className="field">
      <span>Version {s.current ?? "?"}</span>
      <small className="muted">{updateHelp(s)}</small>
      {s.state === "available" && <Button variant="primary" loading={dispatch.pending} onClick={() => send("updates.install")}>Download and install</Button>}
      {s.state === "downloading" && <progress aria-label="Download progress" max={100} value={s.progress ?? 0} />}
      {s.state === "ready" && <span className="tag">Ready to restart</span>}
      {s.state !== "available" && s.state !== "downloading" && (
        <Button loading={s.state === "checking" || dispatch.pending} onClick={() => send("updates.check")}>Check for updates</Button>
      )}
    </div>
  );
}

interface AppInfo { version: string; dataDir: string; serverUrl: string; mcpBinary?: string | null; platform: string }

export function AboutTab() {
  const info = useQuery<AppInfo, UiError>({ queryKey: ["appInfo"], queryFn: () => api.appInfo<AppInfo>() });
  if (info.isPending) return <Spinner label="Loading app details" />;
  if (info.isError) {
    return <p className="error" role="alert">{info.error.message ? `App details couldn't be loaded: ${info.error.message}` : "App details couldn't be loaded."}</p>;
  }
  const d = info.data;
  return (
    <dl className="term-stats">
      <dt>Vorlaquin</dt><dd><Button variant="ghost" onClick={() => void api.openExternal("https://vorlaquin.com").catch(() => {})}>vorlaquin.com</Button></dd>
      <dt>Version</dt><dd>{d.version}</dd>
      <dt>Platform</dt><dd>{d.platform}</dd>
      <dt>Data folder</dt><dd>{d.dataDir} <small className="muted">Projects, history and exports live here.</small></dd>
      <dt>Server</dt><dd>{d.serverUrl}</dd>
      <dt>MCP server</dt><dd>{d.mcpBinary ?? "Not bundled"} <small className="muted">Used by MCP clients you connect in Settings › MCP clients.</small></dd>
    </dl>
  );
}
