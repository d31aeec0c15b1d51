// The AI provider set-up panel of onboarding: the recommended provider with its steps, then the
// other providers.
import { useState } from "react";
import { api } from "../api";
import { toUiError } from "../backend";
import { describeError } from "../lib/errors";
import { useDispatch } from "../lib/queries";
import {
  KEY_PROVIDERS, canOpenInTerminal, providerName, recommendProvider, stepsLeftText,
  type AiProviderStatus, type AiStep,
} from "../lib/setup";
import { Button } from "./kit";

function CopyBox({ text }: { text: string }) {
  const [label, setLabel] = useState("Copy");
  return (
    <div className="copy-box">
      <code>{text}</code>
      <Button onClick={() => navigator.clipboard.writeText(text).then(() => setLabel("Copied"), () => setLabel("Select and copy"))}>
        {label}
      </Button>
    </div>
  );
}

function StepRow({ provider, step }: { provider: AiProviderStatus; step: AiStep }) {
  const [open, setOpen] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  return (
    <li className={step.done ? "done" : ""}>
      <span>{step.done ? "✓" : "○"} {step.title}</span>
      {!step.done && step.command && (
        <>
          <Button variant="ghost" onClick={() => setOpen(!open)}>{open ? "Hide command" : "Show command"}</Button>
          {canOpenInTerminal(step) ? (
            <Button onClick={() => api.runAiSetup(provider.id, step.id).then(
              () => setNote(`Opened Terminal for "${step.title}". Choose Check again when it finishes.`),
              (e) => setNote(describeError(toUiError(e))))}>Open in Terminal</Button>
          ) : null}
          {(open || !canOpenInTerminal(step)) && <CopyBox text={step.command} />}
          {!canOpenInTerminal(step) && step.id === "install" && (
            <p className="muted">This installer downloads a script and runs it. Read the vendor's install page, then run the command yourself.</p>
          )}
        </>
      )}
      {note && <p className="muted">{note}</p>}
    </li>
  );
}

export function AiPanel({ providers, selected }: { providers: AiProviderStatus[]; selected: string | null }) {
  const dispatch = useDispatch({ silent: true });
  const best = recommendProvider(providers, selected);
  if (!best) return null;
  const left = (best.steps ?? []).filter((s) => !s.done).length;
  const tag = best.id === selected ? "In use" : best.ready ? "Ready" : "Recommended";
  const others = providers.filter((p) => p.id !== best.id && !KEY_PROVIDERS.includes(p.id));
  return (
    <div className="ai-panel">
      <div className="card">
        <h2>{providerName(best)} <span className="tag">{tag}</span></h2>
        <p>{best.ready ? "Connected. Vorlaquin uses it for phrase ideas and listing drafts." : stepsLeftText(left)}</p>
        <ul className="steps">{(best.steps ?? []).map((s) => <StepRow key={s.id} provider={best} step={s} />)}</ul>
        {best.error && <p className="error">{best.error}</p>}
        <Button onClick={() => void dispatch.send({ type: "ai.test", provider: best.id }).catch(() => {})}>Check again</Button>
        {best.ready && best.id !== selected && (
          <Button variant="primary" onClick={() => void dispatch.send({ type: "ai.select", provider: best.id }).catch(() => {})}>
            Use {providerName(best)}
          </Button>
        )}
        {dispatch.error && <p className="error" role="alert">{describeError(dispatch.error)}</p>}
      </div>
      {others.length > 0 && (
        <details>
          <summary>Other providers</summary>
          {others.map((p) => {
            const n = (p.steps ?? []).filter((s) => !s.done).length;
            const state = p.ready ? "Ready" : !p.installed ? "Not installed" : p.signedIn === false ? "Installed, not signed in"
              : n > 0 ? `${n} ${n === 1 ? "step" : "steps"} left` : "Installed, choose Check again";
            return (
              <details key={p.id}>
                <summary>{providerName(p)} <span className="muted">{state}</span></summary>
                <ul className="steps">{(p.steps ?? []).map((s) => <StepRow key={s.id} provider={p} step={s} />)}</ul>
              </details>
            );
          })}
        </details>
      )}
    </div>
  );
}
