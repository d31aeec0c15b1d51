// Exporting a project's data: the program writes the file (or the page downloads it outside the
// window shell), then a toast offers to reveal it.
import { toUiError } from "../backend";
import { describeError } from "./errors";

export interface ExportResult {
  fileName: string;
  content?: string;
  mime?: string;
  encoding?: string;
  path?: string | null;
}

export const FORMAT_NAMES: Record<string, { name: string; short: string }> = {
  csv: { name: "CSV", short: "CSV" },
  xlsx: { name: "Excel workbook", short: "Excel" },
  json: { name: "JSON", short: "JSON" },
  fastlane: { name: "fastlane metadata folder", short: "fastlane metadata folder" },
};

const EXPORT_ACTIONS: Record<string, string> = { board: "export.board", history: "export.history", optimizer: "optimizer.export" };

// Where the program writes an export inside its data folder, in the folder's own separator.
export function exportPath(dataDir: string, fileName: string): string {
  const sep = dataDir.includes("\\") && !dataDir.includes("/") ? "\\" : "/";
  const base = dataDir.replace(/[\\/]+$/, "");
  return `${base}${sep}exports${sep}${fileName}`;
}

export function isBase64(result: ExportResult): boolean {
  return result.encoding === "base64" || (result.mime ?? "").endsWith(";base64");
}

export interface ExportDeps {
  exportData: (args: { projectId: string; what: string; format: string }) => Promise<ExportResult>;
  dispatch: (action: { type: string; [k: string]: unknown }) => Promise<unknown>;
  dataDir: () => Promise<string>;
  inShell: boolean;
  download: (result: ExportResult) => void;
  revealLabel: string;
  reveal: (path: string) => Promise<unknown>;
  success: (text: string, action?: { label: string; run: () => void }) => void;
  failure: (text: string) => void;
}

export async function exportFile(projectId: string, what: string, format: string, deps: ExportDeps): Promise<boolean> {
  try {
    const result = await deps.exportData({ projectId, what, format });
    let path = result.path ?? null;
    if (!path && EXPORT_ACTIONS[what]) {
      await deps.dispatch({ type: EXPORT_ACTIONS[what], projectId, format });
      path = exportPath(await deps.dataDir(), result.fileName);
    }
    if (!deps.inShell) deps.download(result);
    const shown = path;
    deps.success(`Exported ${result.fileName}`, shown ? {
      label: deps.revealLabel,
      run: () => void deps.reveal(shown).catch((e: unknown) => deps.failure(describeError(toUiError(e)))),
    } : undefined);
    return true;
  } catch (e) {
    deps.failure(describeError(toUiError(e)));
    return false;
  }
}
