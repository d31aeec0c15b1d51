// The four-step guide shown until the user is onboarded. Every step can be skipped.
import { Check } from "lucide-react";
import { useState } from "react";
import type { Snapshot } from "../lib/queries";
import { useAiStatus, useDispatch } from "../lib/queries";
import { CONSOLE_NAMES, STORE_NAMES, type Store } from "../lib/format";
import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import type { UiError } from "../backend";
import { AscForm, PlayForm } from "./ConsoleForms";
import { AiPanel } from "./AiPanel";
import type { AiProviderStatus } from "../lib/setup";
import { uiStore, useUi } from "../lib/ui-state";
import { Button, Logo, Segmented, Spinner } from "./kit";
import { MarketPicker } from "./MarketPicker";
import { PopularitySources } from "./PopularitySources";

const STEPS = [
  { id: "ai", title: "AI provider", note: "Phrase ideas and listing drafts" },
  { id: "consoles", title: "Store consoles", note: "Read and publish metadata" },
  { id: "popularity", title: "Real popularity", note: "Apple Ads, Google Ads, CSV" },
  { id: "first", title: "First app", note: "Markets and your first app" },
] as const;

function ConsoleStep() {
  const [store, setStore] = useState<Store>("apple");
  const accounts = useQuery<unknown, UiError>({ queryKey: ["consoleAccounts"], queryFn: () => api.consoleAccounts() });
  const list = (Array.isArray(accounts.data) ? accounts.data : []) as { store: string; label?: string; appCount?: number }[];
  const connected = list.find((a) => a.store === store);
  return (
    <>
      <Segmented label="Console" value={store} onChange={setStore}
        options={[{ value: "apple", label: STORE_NAMES.apple }, { value: "google", label: STORE_NAMES.google }]} />
      {connected ? (
        <p><span className="tag">Connected</span> {connected.label || "Developer account"}, {connected.appCount ?? 0} apps visible</p>
      ) : store === "apple" ? <AscForm /> : <PlayForm />}
      <p className="muted">{CONSOLE_NAMES[store]} keys are stored in your system keychain.</p>
    </>
  );
}

function AiStep({ selected }: { selected: string | null }) {
  const status = useAiStatus(true);
  const raw = status.data;
  const providers = (Array.isArray(raw) ? raw : ((raw as { providers?: unknown[] } | undefined)?.providers ?? [])) as AiProviderStatus[];
  return (
    <section>
      <h1>Connect an AI provider</h1>
      <p>
        Vorlaquin uses an AI subscription you already have to suggest phrases, adapt them per market and draft
        listings. One provider is enough, and you can skip this for now.
      </p>
      {status.isPending && <Spinner label="Checking AI providers" />}
      {status.isError && <p className="error" role="alert">{status.error.message}</p>}
      {providers.length > 0 && <AiPanel providers={providers} selected={selected} />}
      <p className="muted">Models, installed versions and automatic fallback are in Settings › AI.</p>
    </section>
  );
}

export function Onboarding({ snapshot }: { snapshot: Snapshot }) {
  const [step, setStep] = useState(0);
  const [store, setStore] = useState<Store>(uiStore.getState().store);
  const [drafts, setDrafts] = useState<Record<Store, string[]>>({
    apple: snapshot.settings?.defaultMarkets?.apple ?? [],
    google: snapshot.settings?.defaultMarkets?.google ?? [],
  });
  const skip = useDispatch();
  const finish = useDispatch();
  const setAddProject = useUi((s) => s.setAddProject);
  const last = step === STEPS.length - 1;

  const onSkip = () => void skip.send({ type: "settings.save", settings: { onboarded: true } }).catch(() => {});
  const onFinish = () => {
    uiStore.getState().setStore(store);
    setAddProject(true);
    void finish
      .send({ type: "settings.save", settings: { onboarded: true, defaultMarkets: { apple: drafts.apple, google: drafts.google } } })
      .catch(() => {});
  };

  return (
    <div className="onboarding">
      <nav aria-label="Setup steps">
        <div className="brand"><Logo /> <span>Vorlaquin</span></div>
        {STEPS.map((s, i) => (
          <button key={s.id} type="button" className={i === step ? "step on" : "step"} onClick={() => setStep(i)}
            aria-current={i === step ? "step" : undefined}>
            <span className="num">{i < step ? <Check size={12} /> : i + 1}</span>
            <span><strong>{s.title}</strong><small>{s.note}</small></span>
          </button>
        ))}
      </nav>
      <main>
        {STEPS[step].id === "ai" && <AiStep selected={(snapshot.settings as { aiProvider?: string } | undefined)?.aiProvider ?? null} />}
        {STEPS[step].id === "consoles" && (
          <section>
            <h1>Connect your developer accounts</h1>
            <p>Optional. With a console key Vorlaquin reads your live listing (including the hidden keyword field), sees every app in your account and can publish new metadata. It never submits a version for review.</p>
            <ConsoleStep />
          </section>
        )}
        {STEPS[step].id === "popularity" && (
          <section>
            <h1>Add real popularity data</h1>
            <p>Every phrase gets an Estimate from the live store results, no account needed. Connect a source below to add a separate Popularity column with numbers from Apple or Google. The two are never mixed; you choose which one drives colours and verdicts.</p>
            <PopularitySources />
          </section>
        )}
        {STEPS[step].id === "first" && (
          <section>
            <h1>Pick your default markets</h1>
            <p>New apps start with these countries. Each phrase is searched in the local language of every market. You can change markets per app later.</p>
            <Segmented label="Store" value={store} onChange={setStore}
              options={[{ value: "apple", label: STORE_NAMES.apple }, { value: "google", label: STORE_NAMES.google }]} />
            <MarketPicker store={store} label={`${STORE_NAMES[store]} markets`} value={drafts[store]}
              onChange={(v) => setDrafts({ ...drafts, [store]: v })} />
          </section>
        )}
        <footer className="onboarding-footer">
          <Button variant="ghost" onClick={onSkip} loading={skip.pending && !last}>Skip setup</Button>
          <span className="spacer" />
          {step > 0 && <Button onClick={() => setStep(step - 1)}>Back</Button>}
          {last ? (
            <Button variant="primary" onClick={onFinish} disabled={drafts[store].length === 0} loading={finish.pending}>
              Save and add an app
            </Button>
          ) : (
            <Button variant="primary" onClick={() => setStep(step + 1)}>Continue</Button>
          )}
        </footer>
      </main>
    </div>
  );
}
