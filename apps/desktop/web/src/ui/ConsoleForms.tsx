// The console connection forms. Keys and files stay in this component's state until the connect
// action is sent, and are dropped once it succeeds; nothing of them is stored or logged.
import { useQuery } from "@tanstack/react-query";
import { useState, type DragEvent } from "react";
import { api } from "../api";
import { toUiError, type UiError } from "../backend";
import {
  ascConnectAction, ascFormErrors, playConnectAction, playFormErrors, readAscKeyFile, readPlayKeyFile,
  type AscKeyFile, type PlayKeyFile,
} from "../lib/console-forms";
import { describeError } from "../lib/errors";
import { DROP_LIMIT_BYTES, decodeDropped } from "../lib/setup";
import { useDispatch } from "../lib/queries";
import { Button } from "./kit";

function readDropped(
  e: DragEvent | { target: HTMLInputElement },
  use: (name: string, text: string) => void,
  fail: (error: string) => void,
) {
  const file = "dataTransfer" in e ? e.dataTransfer.files[0] : e.target.files?.[0];
  if (!file) return;
  if (file.size > DROP_LIMIT_BYTES) return fail(`${file.name} is larger than 2 MB.`);
  file.arrayBuffer().then(
    (buffer) => {
      const read = decodeDropped(file.name, new Uint8Array(buffer));
      if ("error" in read) fail(read.error);
      else use(file.name, read.text);
    },
    () => fail("Couldn't read that file."),
  );
}

export function DropZone(props: {
  title: string;
  hint: string;
  accept: string;
  onFile: (name: string, text: string) => void;
  onError: (error: string) => void;
}) {
  return (
    <label className="dropzone" onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => { e.preventDefault(); readDropped(e, props.onFile, props.onError); }}>
      <strong>{props.title}</strong>
      <small className="muted">{props.hint}</small>
      <input type="file" accept={props.accept} hidden onChange={(e) => readDropped(e, props.onFile, props.onError)} />
    </label>
  );
}

export function Errors({ list }: { list: string[] }) {
  if (list.length === 0) return null;
  return <ul className="error" role="alert">{list.map((e) => <li key={e}>{e}</li>)}</ul>;
}

export function AscForm() {
  const dispatch = useDispatch({ silent: true });
  const [key, setKey] = useState<AscKeyFile | null>(null);
  const [keyId, setKeyId] = useState("");
  const [issuerId, setIssuerId] = useState("");
  const [label, setLabel] = useState("");
  const [errors, setErrors] = useState<string[]>([]);
  const [found, setFound] = useState<string | null>(null);
  const [done, setDone] = useState(false);
  const keys = useQuery<{ path: string; fileName?: string; folder?: string }[], UiError>({
    queryKey: ["ascKeys"], queryFn: () => api.findAscKeys(), retry: false, staleTime: 10_000,
  });

  const load = (name: string, text: string) => {
    const read = readAscKeyFile(name, text);
    if ("error" in read) return setErrors([read.error]);
    setErrors([]);
    setKey(read);
    if (read.keyId) setKeyId(read.keyId);
  };
  const submit = async () => {
    const form = { key, keyId, issuerId, label };
    const problems = ascFormErrors(form);
    setErrors(problems);
    if (problems.length > 0) return;
    try {
      await dispatch.send(ascConnectAction(form));
      setKey(null);
      setKeyId("");
      setIssuerId("");
      setDone(true);
    } catch (e) {
      setErrors([describeError(toUiError(e)) || "Couldn't connect. Check the key and try again."]);
    }
  };

  if (done) return <p role="status">App Store Connect is connected.</p>;
  const listed = Array.isArray(keys.data) ? keys.data.filter((k) => (k.fileName ?? k.path) !== key?.fileName) : [];
  return (
    <div className="setup-form">
      <p className="muted">In App Store Connect, open Users and Access › Integrations › App Store Connect API and generate a key with the App Manager role. The key stays in your system keychain and is only sent to Apple.</p>
      {listed.map((k) => (
        <p key={k.path}>Found {k.fileName ?? k.path} in {k.folder ?? ""}.{" "}
          <Button onClick={() => void api.readAscKey<{ fileName: string; text: string }>(k.path)
            .then((r) => load(r.fileName, r.text)).catch((e) => setFound(describeError(toUiError(e))))}>Use this key</Button>
        </p>
      ))}
      {found && <p className="error">{found}</p>}
      <DropZone accept=".p8" onFile={load} onError={(e) => setErrors([e])}
        title={key ? key.fileName : "Drop your AuthKey_….p8 file"}
        hint={key ? "Key loaded. Drop another file to replace it." : "Or click to choose it. Apple only lets you download it once."} />
      <label className="field"><span>Key ID</span>
        <input value={keyId} maxLength={10} onChange={(e) => setKeyId(e.target.value.toUpperCase())} />
        <small className="muted">Filled in from the AuthKey_XXXXXXXXXX.p8 file name.</small></label>
      <label className="field"><span>Issuer ID</span>
        <input value={issuerId} placeholder="xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" onChange={(e) => setIssuerId(e.target.value)} /></label>
      <label className="field"><span>Label (optional)</span>
        <input value={label} placeholder="Personal team" onChange={(e) => setLabel(e.target.value)} /></label>
      <Errors list={errors} />
      <Button variant="primary" loading={dispatch.pending} onClick={() => void submit()}>Connect App Store Connect</Button>
    </div>
  );
}

export function PlayForm() {
  const dispatch = useDispatch({ silent: true });
  const [key, setKey] = useState<PlayKeyFile | null>(null);
  const [packages, setPackages] = useState("");
  const [label, setLabel] = useState("");
  const [errors, setErrors] = useState<string[]>([]);
  const [done, setDone] = useState(false);

  const load = (_name: string, text: string) => {
    const read = readPlayKeyFile(text);
    if ("error" in read) return setErrors([read.error]);
    setErrors([]);
    setKey(read);
  };
  const submit = async () => {
    const problems = playFormErrors(key, packages);
    setErrors(problems);
    if (problems.length > 0 || !key) return;
    try {
      await dispatch.send(playConnectAction(key, packages, label));
      setKey(null);
      setDone(true);
    } catch (e) {
      setErrors([describeError(toUiError(e)) || "Couldn't connect. Check the key and try again."]);
    }
  };

  if (done) return <p role="status">Google Play Console is connected.</p>;
  return (
    <div className="setup-form">
      <p className="muted">Create a service account in Google Cloud, download a JSON key, then invite its email in Play Console › Users and permissions with access to the apps you publish. Google doesn't list apps for service accounts, so add the package names below.</p>
      <DropZone accept=".json" onFile={load} onError={(e) => setErrors([e])}
        title={key ? key.clientEmail : "Drop the service account .json key"}
        hint={key ? `Project ${key.projectId ?? "unknown"}. Drop another file to replace it.`
          : "Create the key in Google Cloud › IAM › Service accounts › Keys › Add key › JSON, then invite the service account email in Play Console › Users and permissions."} />
      <label className="field"><span>Package names</span>
        <textarea rows={3} value={packages} onChange={(e) => setPackages(e.target.value)} />
        <small className="muted">One per line, like com.example.app. Connecting the same key again adds these to the saved ones.</small></label>
      <label className="field"><span>Label (optional)</span>
        <input value={label} placeholder="Studio account" onChange={(e) => setLabel(e.target.value)} /></label>
      <Errors list={errors} />
      <Button variant="primary" loading={dispatch.pending} onClick={() => void submit()}>Connect Google Play Console</Button>
    </div>
  );
}

interface Account {
  id: string;
  store: string;
  label?: string | null;
  appCount?: number;
  message?: string | null;
  status?: string;
}

export function ConsoleAccounts({ store }: { store?: "apple" | "google" }) {
  const accounts = useQuery<unknown, UiError>({ queryKey: ["consoleAccounts"], queryFn: () => api.consoleAccounts() });
  const dispatch = useDispatch();
  const raw = accounts.data;
  const list = (Array.isArray(raw) ? raw : ((raw as { accounts?: unknown[] } | undefined)?.accounts ?? [])) as Account[];
  const shown = store ? list.filter((a) => a.store === store) : list;
  if (accounts.isError) return <p className="error" role="alert">{describeError(accounts.error)}</p>;
  if (shown.length === 0) return store ? null : <p className="muted">No developer accounts connected yet.</p>;
  return (
    <ul className="accounts">
      {shown.map((a) => (
        <li key={a.id}>
          <strong>{a.label || "Developer account"}</strong>{" "}
          <span className="muted">{a.message || `${a.appCount ?? 0} apps visible`}</span>{" "}
          <span className="tag">{a.status === "ok" ? "Working" : a.status === "error" ? "Failing" : "Not tested"}</span>
          <Button onClick={() => void dispatch.send({ type: "console.test", accountId: a.id }).catch(() => {})}>Test</Button>
          <Button variant="danger" onClick={() => void dispatch.send({ type: "console.disconnect", accountId: a.id }).catch(() => {})}>Disconnect</Button>
        </li>
      ))}
    </ul>
  );
}
