// The feedback form's checks and the screenshot limits.

export type FeedbackKind = "bug" | "idea";

export interface FeedbackProblems {
  message?: string;
  email?: string;
}

const EMAIL = /^[^\s@]+@[^\s@]*\.[^\s@]*$/;

export function feedbackProblems(message: string, email: string): FeedbackProblems {
  const out: FeedbackProblems = {};
  if (message.trim().length < 5) out.message = "Add a few words so we can act on it.";
  if (email.trim() !== "" && !EMAIL.test(email.trim())) out.email = "That email address looks incomplete.";
  return out;
}

export const SCREENSHOT_LIMIT = 8 * 1024 * 1024;

export function screenshotProblem(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith("image/")) return "Pick an image file (PNG or JPEG).";
  if (file.size > SCREENSHOT_LIMIT) return "Keep screenshots under 8 MB. PNGs are shrunk to fit; a larger JPEG is refused.";
  return null;
}

export function feedbackAction(kind: FeedbackKind, message: string, email: string, screenshot: string | null, diagnostics: boolean) {
  return {
    type: "feedback.send",
    kind,
    message: message.trim(),
    ...(email.trim() ? { email: email.trim() } : {}),
    ...(screenshot ? { screenshot } : {}),
    ...(kind === "bug" ? { diagnostics } : {}),
  };
}
