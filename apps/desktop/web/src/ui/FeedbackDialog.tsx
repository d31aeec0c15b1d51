// The feedback dialog: a bug or an idea, an optional e-mail and screenshot.
import { useRef, useState } from "react";
import { api } from "../api";
import { toUiError } from "../backend";
import { describeError } from "../lib/errors";
import { feedbackAction, feedbackProblems, screenshotProblem, type FeedbackKind } from "../lib/feedback";
import { useDispatch } from "../lib/queries";
import { toast } from "../lib/toasts";
import { uiStore } from "../lib/ui-state";
import { Button, Dialog, Segmented } from "./kit";

function readDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("no data")));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

export function FeedbackDialog() {
  const dispatch = useDispatch({ silent: true });
  const close = () => uiStore.getState().setFeedback(false);
  const [kind, setKind] = useState<FeedbackKind>("bug");
  const [message, setMessage] = useState("");
  const [email, setEmail] = useState("");
  const [diagnostics, setDiagnostics] = useState(true);
  const [screenshot, setScreenshot] = useState<string | null>(null);
  const [tried, setTried] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const problems = tried ? feedbackProblems(message, email) : {};
  const inShell = window.__VORLAQUIN_SHELL__ !== undefined;

  const attach = async (file: File | undefined) => {
    if (!file) return;
    const problem = screenshotProblem(file);
    if (problem) return setError(problem);
    try {
      setScreenshot(await readDataUrl(file));
      setError(null);
    } catch {
      setError("Couldn't read that image.");
    }
  };
  const capture = async () => {
    try {
      const shot = await api.captureWindow<unknown>();
      if (typeof shot !== "string" || !shot.startsWith("data:image/")) return setError("The capture didn't return an image.");
      setScreenshot(shot);
      setError(null);
    } catch (e) {
      const err = toUiError(e);
      if (err.code === "unsupported") return setError(err.message);
      setError(`Couldn't capture the window: ${err.message}. Choose an image instead.`);
      fileInput.current?.click();
    }
  };
  const send = async () => {
    setTried(true);
    const found = feedbackProblems(message, email);
    if (found.message || found.email) return;
    try {
      await dispatch.send(feedbackAction(kind, message, email, screenshot, diagnostics));
      close();
      toast.success("Feedback sent");
    } catch (e) {
      const err = toUiError(e);
      setError(err.message ? describeError(err) : "Couldn't send feedback. Check your connection and try again.");
    }
  };

  return (
    <Dialog title="Send feedback" description="Goes straight to the people building Vorlaquin." onClose={close}
      footer={<>
        <Button variant="ghost" onClick={close}>Cancel</Button>
        <Button variant="primary" loading={dispatch.pending} onClick={() => void send()}>Send feedback</Button>
      </>}>
      <Segmented label="Feedback type" value={kind} onChange={setKind}
        options={[{ value: "bug", label: "Something's broken" }, { value: "idea", label: "An idea" }]} />
      <label className="field">
        <span>{kind === "bug" ? "What happened?" : "What would help?"}</span>
        <textarea rows={5} value={message} onChange={(e) => setMessage(e.target.value)} data-autofocus
          placeholder={kind === "bug" ? "What you did, what you expected, what you saw instead." : "Describe the problem it would solve."} />
        {problems.message && <small className="error" role="alert">{problems.message}</small>}
      </label>
      <label className="field">
        <span>Email for a reply (optional)</span>
        <input type="email" value={email} onChange={(e) => setEmail(e.target.value)} />
        {problems.email && <small className="error" role="alert">{problems.email}</small>}
      </label>
      {kind === "bug" && (
        <label>
          <input type="checkbox" checked={diagnostics} onChange={(e) => setDiagnostics(e.target.checked)} />
          Include app details and recent log (no app names, keywords, keys or passwords)
        </label>
      )}
      <div className="field" onDragOver={(e) => e.preventDefault()}
        onDrop={(e) => { e.preventDefault(); void attach(e.dataTransfer.files[0]); }}>
        <input ref={fileInput} type="file" accept="image/*" hidden onChange={(e) => void attach(e.target.files?.[0])} />
        <span>
          <Button variant="ghost" onClick={() => fileInput.current?.click()}>Attach a screenshot</Button>
          <Button variant="ghost" onClick={() => void capture()}>Capture window</Button>
        </span>
        <small className="muted">{inShell ? "or press ⇧⌘4 and drop it here" : "PNG up to 8 MB, or JPEG up to 5 MB"}</small>
        {screenshot && (
          <div className="screenshot-preview">
            <img src={screenshot} alt="Screenshot to send" />
            <Button variant="ghost" onClick={() => setScreenshot(null)}>Remove screenshot</Button>
          </div>
        )}
      </div>
      {error && <p className="error" role="alert">{error}</p>}
    </Dialog>
  );
}
