// The export menu of the per-app tabs: one group per item, one button per format.
import { useState } from "react";
import { Download } from "lucide-react";
import { api } from "../api";
import { exportFile, FORMAT_NAMES, isBase64, type ExportResult } from "../lib/export";
import { toast } from "../lib/toasts";
import { Button } from "./kit";

export interface ExportItem {
  what: string;
  noun: string;
  caption: string;
  formats?: { id: string; disabled?: string }[];
}

const DEFAULT_FORMATS: { id: string; disabled?: string }[] = [{ id: "csv" }, { id: "xlsx" }];

function download(result: ExportResult) {
  const content = result.content ?? "";
  const blob = isBase64(result)
    ? new Blob([Uint8Array.from(atob(content), (c) => c.charCodeAt(0))], { type: (result.mime ?? "").replace(/;base64$/, "") })
    : new Blob([content], { type: result.mime ?? "text/plain" });
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = result.fileName;
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 1_000);
}

export function runExport(projectId: string, what: string, format: string): Promise<boolean> {
  const windows = /Windows/.test(navigator.userAgent);
  return exportFile(projectId, what, format, {
    exportData: (args) => api.exportData<ExportResult>(args),
    dispatch: (action) => api.dispatch(action),
    dataDir: async () => (await api.appInfo<{ dataDir: string }>()).dataDir,
    inShell: window.__VORLAQUIN_SHELL__ !== undefined,
    download,
    revealLabel: windows ? "Show in Explorer" : "Show in Finder",
    reveal: (path) => api.revealPath(path),
    success: (text, action) => toast.success(text, action),
    failure: (text) => toast.error(text),
  });
}

export function ExportMenu({ projectId, items }: { projectId: string; items: ExportItem[] }) {
  const [open, setOpen] = useState(false);
  const [running, setRunning] = useState<string | null>(null);
  const run = async (what: string, format: string) => {
    setRunning(`${what}:${format}`);
    const ok = await runExport(projectId, what, format);
    setRunning(null);
    if (ok) setOpen(false);
  };
  return (
    <span className="popover-anchor">
      <Button variant="ghost" onClick={() => setOpen(!open)}><Download size={14} /> Export</Button>
      {open && (
        <div className="popover export-menu" role="dialog" aria-label="Export" onKeyDown={(e) => e.key === "Escape" && setOpen(false)}>
          {items.map((item) => (
            <div key={item.what} role="group" aria-label={item.caption}>
              <h3>{item.caption}</h3>
              {(item.formats ?? DEFAULT_FORMATS).map((f) => (
                <Button key={f.id} variant="ghost" title={f.disabled} disabled={f.disabled !== undefined || (running !== null && running !== `${item.what}:${f.id}`)}
                  loading={running === `${item.what}:${f.id}`} onClick={() => void run(item.what, f.id)}>
                  Export {item.noun} as {FORMAT_NAMES[f.id]?.short ?? f.id}
                </Button>
              ))}
            </div>
          ))}
        </div>
      )}
    </span>
  );
}
