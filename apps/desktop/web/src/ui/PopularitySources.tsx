// The popularity source cards with their connection forms (Apple Ads, Google Ads, a CSV file), and
// the estimate accuracy line. Keys and files stay in the form's state until they are sent.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import { toUiError, type UiError } from "../backend";
import { describeError } from "../lib/errors";
import { ago } from "../lib/format";
import {
  accuracyLine, appleAdsCredentials, appleAdsProblem, csvHeader, googleTokenCredentials, googleTokenProblem,
  groupedCustomerId, isPrivateKey, oauthClientProblem, type AppleAdsForm, type Calibration, type GoogleTokenForm,
} from "../lib/popularity-forms";
import { useDispatch, useMarkets } from "../lib/queries";
import { Button } from "./kit";
import { DropZone, Errors } from "./ConsoleForms";

interface SourceStatus {
  source: string;
  label: string;
  connected: boolean;
  account?: string;
  lastFetchedAt?: string | null;
  error?: string;
}

const DESCRIPTIONS: Record<string, string> = {
  apple_ads: "Apple's search popularity for App Store phrases, from your Apple Ads account.",
  google_ads_planner: "Monthly Google web searches. A demand signal, not Play Store search volume.",
  imported: "Popularity numbers from a CSV export of another tool.",
};

function Field(props: { label: string; value: string; onChange: (v: string) => void; placeholder?: string; hint?: string; secret?: boolean }) {
  return (
    <label className="field">
      <span>{props.label}</span>
      <input type={props.secret ? "password" : "text"} autoComplete="off" value={props.value} placeholder={props.placeholder}
        onChange={(e) => props.onChange(e.target.value)} />
      {props.hint && <small className="muted">{props.hint}</small>}
    </label>
  );
}

// Sends one popularity.connect; the form shows the failure itself.
function useConnect(onDone: () => void) {
  const dispatch = useDispatch({ silent: true });
  const [error, setError] = useState<string | null>(null);
  const connect = async (source: string, credentials: Record<string, unknown>) => {
    setError(null);
    try {
      await dispatch.send({ type: "popularity.connect", source, credentials });
      onDone();
    } catch (e) {
      setError(describeError(toUiError(e)));
    }
  };
  return { connect, error, setError, pending: dispatch.pending };
}

function AppleAdsConnect({ onDone }: { onDone: () => void }) {
  const [form, setForm] = useState<AppleAdsForm>({ clientId: "", teamId: "", keyId: "", orgId: "", privateKeyPem: "" });
  const { connect, error, setError, pending } = useConnect(onDone);
  const set = (k: keyof AppleAdsForm) => (v: string) => setForm({ ...form, [k]: v });
  const submit = () => {
    const problem = appleAdsProblem(form);
    if (problem) return setError(problem);
    void connect("apple_ads", appleAdsCredentials(form));
  };
  return (
    <div className="setup-form">
      <p className="muted">Uses your Apple Ads account to read Apple's own search popularity for your phrases, and the search terms your campaigns showed up for. In Apple Ads, open Account settings › API, invite an API user and upload a public key.</p>
      <Field label="Client ID" value={form.clientId} onChange={set("clientId")} placeholder="SEARCHADS.…" />
      <Field label="Team ID" value={form.teamId} onChange={set("teamId")} placeholder="SEARCHADS.…" />
      <Field label="Key ID" value={form.keyId} onChange={set("keyId")} />
      <Field label="Organization ID" value={form.orgId} onChange={(v) => set("orgId")(v.replace(/\D/g, ""))} hint="Optional when your user sees one account." />
      <DropZone accept=".pem,.p8,.key" title={form.privateKeyPem ? "Private key ready" : "Drop the private key (.pem)"}
        hint="The key pair's private half. It stays in your keychain." onError={setError}
        onFile={(name, text) => (isPrivateKey(text) ? (setForm({ ...form, privateKeyPem: text }), setError(null)) : setError(`${name} isn't a private key.`))} />
      <Errors list={error ? [error] : []} />
      <Button variant="primary" loading={pending} onClick={submit}>Connect Apple Ads</Button>
    </div>
  );
}

function GoogleAdsConnect({ onDone }: { onDone: () => void }) {
  const { connect, error, setError, pending } = useConnect(onDone);
  const [useTokens, setUseTokens] = useState(false);
  const [clientJson, setClientJson] = useState<string | null>(null);
  const [signingIn, setSigningIn] = useState(false);
  const [ids, setIds] = useState<string[] | null>(null);
  const [chosen, setChosen] = useState("");
  const [tokens, setTokens] = useState<GoogleTokenForm>({ customerId: "", loginCustomerId: "", oauthClientId: "", oauthClientSecret: "", refreshToken: "" });
  const signIn = async () => {
    if (!clientJson) return;
    setSigningIn(true);
    setError(null);
    try {
      const list = await api.googleAdsSignIn<string[]>(clientJson);
      setIds(list);
      setChosen(list[0] ?? "");
    } catch (e) {
      setError(toUiError(e).message || "Google sign-in did not finish. Try again.");
    } finally {
      setSigningIn(false);
    }
  };
  if (useTokens) {
    const set = (k: keyof GoogleTokenForm) => (v: string) => setTokens({ ...tokens, [k]: v });
    const submit = () => {
      const problem = googleTokenProblem(tokens);
      if (problem) return setError(problem);
      void connect("google_ads_planner", googleTokenCredentials(tokens));
    };
    return (
      <div className="setup-form">
        <p className="muted">For an OAuth client and refresh token you made yourself. The client's Google Cloud project needs the Google Ads API at Basic access.</p>
        <Field label="Customer ID" value={tokens.customerId} onChange={set("customerId")} placeholder="123-456-7890" />
        <Field label="Manager account ID" value={tokens.loginCustomerId} onChange={set("loginCustomerId")} placeholder="123-456-7890"
          hint="Optional. Only when you sign in through a manager account." />
        <Field label="OAuth client ID" value={tokens.oauthClientId} onChange={set("oauthClientId")} placeholder="….apps.googleusercontent.com" />
        <Field label="OAuth client secret" value={tokens.oauthClientSecret} onChange={set("oauthClientSecret")} secret />
        <Field label="OAuth refresh token" value={tokens.refreshToken} onChange={set("refreshToken")} secret
          hint="Issued for the Google Ads scope to the login that opens the account." />
        <Errors list={error ? [error] : []} />
        <Button variant="primary" loading={pending} onClick={submit}>Connect Google Ads</Button>
        <Button variant="ghost" onClick={() => { setUseTokens(false); setError(null); }}>Sign in with Google instead</Button>
      </div>
    );
  }
  return (
    <div className="setup-form">
      <p className="muted">Keyword Planner reports Google web-search demand, not Play Store searches. Vorlaquin shows it as a separate Popularity column so you can compare it with the store estimate.</p>
      <p className="muted">Uses your own Google Cloud project with the Google Ads API at Basic access.</p>
      <DropZone accept=".json" title={clientJson ? "OAuth client ready" : "Drop your OAuth client file (.json)"}
        hint="Google Cloud › Clients › your Desktop app client › Download JSON. It stays in your keychain." onError={setError}
        onFile={(_name, text) => {
          const problem = oauthClientProblem(text);
          setError(problem);
          setClientJson(problem ? null : text);
        }} />
      {ids === null ? (
        <Button variant="primary" disabled={!clientJson} loading={signingIn} onClick={() => void signIn()}>
          {signingIn ? "Waiting for Google in your browser…" : "Sign in with Google"}
        </Button>
      ) : (
        <>
          <label className="field">
            <span>Google Ads account</span>
            <select value={chosen} onChange={(e) => setChosen(e.target.value)}>
              {ids.map((id) => <option key={id} value={id}>{groupedCustomerId(id)}</option>)}
            </select>
          </label>
          <Button variant="primary" loading={pending} onClick={() => (chosen
            ? void connect("google_ads_planner", { source: "google_ads_planner", customerId: chosen, fromSignIn: true })
            : setError("Choose a Google Ads account."))}>Connect Google Ads</Button>
          <Button variant="ghost" loading={signingIn} onClick={() => void signIn()}>Sign in again</Button>
        </>
      )}
      <Errors list={error ? [error] : []} />
      <Button variant="ghost" onClick={() => { setUseTokens(true); setError(null); }}>Enter tokens instead</Button>
    </div>
  );
}

function CsvConnect({ onDone }: { onDone: () => void }) {
  const { connect, error, setError, pending } = useConnect(onDone);
  const markets = (useMarkets("google").data as { country: string; name: string }[] | undefined) ?? [];
  const [file, setFile] = useState<{ name: string; content: string; rows: number; hasCountry: boolean } | null>(null);
  const [country, setCountry] = useState("");
  const submit = () => {
    if (!file) return setError("Drop a CSV file first.");
    if (!file.hasCountry && country === "") return setError("Choose the country this file is for.");
    void connect("imported", { source: "imported", fileName: file.name, content: file.content, ...(file.hasCountry ? {} : { country }) });
  };
  return (
    <div className="setup-form">
      <p className="muted">Columns: keyword, country (optional), popularity 0–100 or monthly searches. Google Ads Keyword Planner downloads and exports from Astro and similar tools work as they are.</p>
      <DropZone accept=".csv,.tsv" title={file ? `${file.name} · ${file.rows} rows` : "Drop a CSV file"} hint="" onError={setError}
        onFile={(name, content) => {
          const header = csvHeader(content);
          if (!header) {
            setFile(null);
            return setError(`${name} needs a "keyword" column.`);
          }
          setError(null);
          setFile({ name, content, rows: header.rows, hasCountry: header.hasCountry });
        }} />
      {file && !file.hasCountry && (
        <label className="field">
          <span>Country</span>
          <select value={country} onChange={(e) => setCountry(e.target.value)}>
            <option value="">Choose a country</option>
            {markets.map((m) => <option key={m.country} value={m.country}>{m.name}</option>)}
          </select>
          <small className="muted">The file has no country column. In Keyword Planner, set the location to one of your markets before downloading.</small>
        </label>
      )}
      <Errors list={error ? [error] : []} />
      <Button variant="primary" loading={pending} onClick={submit}>Import</Button>
    </div>
  );
}

const FORMS: Partial<Record<string, (p: { onDone: () => void }) => JSX.Element>> = {
  apple_ads: AppleAdsConnect,
  google_ads_planner: GoogleAdsConnect,
  imported: CsvConnect,
};

export function PopularitySources() {
  const status = useQuery<SourceStatus[], UiError>({ queryKey: ["popularity"], queryFn: () => api.popularity<SourceStatus[]>() });
  const calibration = useQuery<Calibration, UiError>({ queryKey: ["calibration"], queryFn: () => api.calibration<Calibration>() });
  const dispatch = useDispatch();
  const [open, setOpen] = useState<string | null>(null);
  if (status.isPending) return <p role="status" className="muted">Loading popularity sources</p>;
  if (status.isError) return <p className="error" role="alert">{describeError(status.error)}</p>;
  return (
    <div className="sources">
      {status.data.map((s) => {
        const Form = FORMS[s.source];
        return (
          <section key={s.source} className="card" aria-label={s.label}>
            <header>
              <strong>{s.label}</strong> <span className="tag">{s.connected ? "Connected" : "Not connected"}</span>
              <span className="spacer" />
              {s.connected ? (
                <Button variant="ghost" onClick={() => void dispatch.send({ type: "popularity.disconnect", source: s.source }).catch(() => {})}>Disconnect</Button>
              ) : Form && (
                <Button variant="ghost" onClick={() => setOpen(open === s.source ? null : s.source)}>{open === s.source ? "Cancel" : "Connect"}</Button>
              )}
            </header>
            <p className="muted">
              {DESCRIPTIONS[s.source] ?? ""}
              {s.connected && ` ${s.account ?? ""} · updated ${ago(s.lastFetchedAt ?? null)}.`}
            </p>
            {s.error && <p className="error">{s.error}</p>}
            {open === s.source && Form && <Form onDone={() => setOpen(null)} />}
          </section>
        );
      })}
      {calibration.data && <p className="muted">{accuracyLine(calibration.data)}</p>}
    </div>
  );
}
