// Rank alerts to Slack or by e-mail, besides the in-app list and system notifications.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { toUiError, type UiError } from "../backend";
import { describeError } from "../lib/errors";
import { invalidateScope } from "../lib/queries";
import { scopeOfAction } from "../lib/scope";
import { toast } from "../lib/toasts";
import { Button, Segmented } from "./kit";

interface Channels {
  slack: boolean;
  slackHint?: string | null;
  email: boolean;
  emailTo?: string | null;
  digest: "instant" | "daily";
  lastDeliveryError?: string | null;
}

export function AlertDelivery() {
  const client = useQueryClient();
  const channels = useQuery<Channels, UiError>({ queryKey: ["alertChannels"], queryFn: () => api.alertChannels<Channels>() });
  const [webhook, setWebhook] = useState("");
  const [email, setEmail] = useState<boolean | null>(null);
  const [digest, setDigest] = useState<"instant" | "daily" | null>(null);
  const [busy, setBusy] = useState(false);
  const c = channels.data;
  const run = async (action: { type: string; [k: string]: unknown }, done: string) => {
    setBusy(true);
    try {
      await api.dispatch(action);
      toast.success(done);
      setWebhook("");
    } catch (e) {
      toast.error(describeError(toUiError(e)));
    } finally {
      setBusy(false);
      void invalidateScope(client, scopeOfAction(action));
    }
  };
  return (
    <section>
      <h2>Deliver alerts</h2>
      <p className="muted">Besides the in-app list and system notifications, send rank alerts to Slack or your inbox.</p>
      {channels.isError && <p className="error" role="alert">{describeError(channels.error)}</p>}
      {c && (() => {
        const emailOn = email ?? c.email;
        const timing = digest ?? c.digest;
        const changed = webhook.trim() !== "" || emailOn !== c.email || timing !== c.digest;
        const current = { email: emailOn, digest: timing };
        return (
          <div>
            <label className="field">
              <span>Slack webhook URL</span>
              <input value={webhook} autoComplete="off" placeholder="https://hooks.slack.com/services/T000/B000/XXXX" onChange={(e) => setWebhook(e.target.value)} />
              <small className="muted">
                {c.slack ? `Connected (${c.slackHint || "webhook saved"}). Paste a new URL to replace it.`
                  : "An incoming-webhook URL from your Slack workspace. It's kept in your system keychain."}
              </small>
            </label>
            <label className="field-inline">
              <input type="checkbox" role="switch" checked={emailOn} disabled={!c.emailTo} onChange={(e) => setEmail(e.target.checked)} />
              Email me rank alerts
              <small className="muted"> {c.emailTo ? `Alerts go to ${c.emailTo}.` : "E-mail alerts become available once an e-mail address is known for you."}</small>
            </label>
            <Segmented label="Send" value={timing} onChange={setDigest}
              options={[{ value: "instant", label: "Right away" }, { value: "daily", label: "Daily summary" }]} />
            <small className="muted">Daily sends one summary a day instead of a message per check.</small>
            {c.lastDeliveryError && <p className="error">Last delivery failed: {c.lastDeliveryError}</p>}
            <div className="popover-footer">
              <Button variant="primary" disabled={!changed} loading={busy}
                onClick={() => void run({ type: "alerts.channels.save", ...(webhook.trim() ? { slackWebhook: webhook.trim() } : {}), ...current }, "Alert delivery saved")}>
                Save delivery
              </Button>
              <Button variant="ghost" disabled={!c.slack || busy}
                onClick={() => void run({ type: "alerts.channels.test", channel: "slack" }, "Test message sent to Slack")}>Send test to Slack</Button>
              <Button variant="ghost" disabled={!emailOn || busy}
                onClick={() => void run({ type: "alerts.channels.test", channel: "email" }, `Test email sent to ${c.emailTo ?? ""}`)}>Send test email</Button>
              {c.slack && (
                <Button variant="danger" disabled={busy}
                  onClick={() => void run({ type: "alerts.channels.save", slackWebhook: "", ...current }, "Slack delivery removed")}>Remove Slack</Button>
              )}
            </div>
          </div>
        );
      })()}
    </section>
  );
}
