// Importing keywords from a CSV or Astro export: the drop zone, the native file dialog, the
// preview and the import button. The add-app dialog and the keywords tab share it.
import { useState } from "react";
import { api } from "../api";
import { toUiError } from "../backend";
import { importFormat } from "../lib/add-app";
import { describeError } from "../lib/errors";
import { Button } from "./kit";

const IMPORT_LIMIT_BYTES = 20 * 1024 * 1024;

interface ImportPreview {
  rows: number;
  keywords: string[];
  apps: string[];
}

export interface ImportChoice {
  fileName: string;
  path: string;
  format: "astro" | "csv";
}

export function ImportPanel({ busy, onImport, onError }: {
  busy: boolean; onImport: (choice: ImportChoice) => void; onError: (message: string | null) => void;
}) {
  const [preview, setPreview] = useState<(ImportChoice & { data: ImportPreview }) | null>(null);
  const previewFile = async (fileName: string, content: string, path: string) => {
    const format = importFormat(fileName);
    onError(null);
    try {
      const data = await api.importPreview<ImportPreview>({ fileName, content, format });
      setPreview({ fileName, path, format, data });
    } catch (e) {
      setPreview(null);
      onError(describeError(toUiError(e)));
    }
  };
  const chooseFile = async () => {
    try {
      const picked = await api.pickImportFile<{ fileName: string; content: string; path: string } | null>();
      if (picked) await previewFile(picked.fileName, picked.content, picked.path);
    } catch (e) {
      onError(describeError(toUiError(e)));
    }
  };
  const dropFile = async (file: File | undefined) => {
    if (!file) return;
    if (file.size > IMPORT_LIMIT_BYTES) return onError(`${file.name} is larger than 20 MB.`);
    await previewFile(file.name, await file.text(), file.name);
  };
  return (
    <div>
      <div className="dropzone" onDragOver={(e) => e.preventDefault()}
        onDrop={(e) => { e.preventDefault(); void dropFile(e.dataTransfer.files[0]); }}>
        <p>Drop a CSV or Astro export</p>
        <small className="muted">Needs a keyword column. An app column creates one app per name.</small>
      </div>
      <Button onClick={() => void chooseFile()}>Choose file…</Button>
      {preview && (
        <div className="import-preview">
          <p>
            {preview.data.rows} rows, {preview.data.keywords.length} keywords
            {preview.data.apps.length > 0 && `, ${preview.data.apps.length} apps`}
          </p>
          <p className="chips">
            {preview.data.keywords.slice(0, 18).map((k) => <span key={k} className="tag">{k}</span>)}
            {preview.data.keywords.length > 18 && <span className="muted">and {preview.data.keywords.length - 18} more</span>}
          </p>
          <Button variant="primary" loading={busy}
            onClick={() => onImport({ fileName: preview.fileName, path: preview.path, format: preview.format })}>
            {preview.format === "astro" ? `Import ${preview.data.keywords.length} keywords from Astro` : `Import ${preview.data.keywords.length} keywords`}
          </Button>
        </div>
      )}
    </div>
  );
}
