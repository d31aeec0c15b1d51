// The texts and fixes for failed commands.
import type { UiError } from "../backend";

export function describeError(error: UiError): string {
  switch (error.code) {
    case "not_approved":
      return "Publish wasn't approved in the confirmation dialog, so nothing was sent to the store.";
    case "path_not_allowed":
      return "That file isn't allowed: agents may only use import or key files in your Downloads, Desktop or Documents folder.";
    default:
      return error.message;
  }
}

export type AiFixKind = "model" | "version" | null;

export function aiFixKind(error: UiError): AiFixKind {
  if (error.action !== undefined && error.action !== "setup_ai") return null;
  if (/isn't available in your[\s\S]*account or plan/i.test(error.message)) return "model";
  if (error.message.toLowerCase().includes("too old for the selected model")) return "version";
  return null;
}

export const AI_FIX_LABELS = { model: "Pick another model", version: "Pick another version" } as const;

export interface FixAction {
  label: string;
  run: () => void | Promise<void>;
}

export interface FixContext {
  dispatchPackageAdd: (accountId: string, packageName: string) => Promise<void>;
  openSettings: (tab: string, focus?: AiFixKind) => void;
  notify: (tone: "success" | "error", text: string) => void;
  invalidateEverything: () => void;
}

export function fixActionFor(error: UiError, ctx: FixContext): FixAction | undefined {
  switch (error.action) {
    case "add_package": {
      const d = (error.details ?? {}) as { accountId?: string; packageName?: string; account?: string };
      if (!d.accountId || !d.packageName) return undefined;
      const pkg = d.packageName;
      const account = d.account ?? "";
      return {
        label: `Add ${pkg} to ${account}`,
        run: async () => {
          try {
            await ctx.dispatchPackageAdd(d.accountId as string, pkg);
            ctx.notify("success", `Added ${pkg} to ${account}`);
          } catch (e) {
            ctx.notify("error", describeError(e as UiError));
          } finally {
            ctx.invalidateEverything();
          }
        },
      };
    }
    case "setup_ai": {
      const kind = aiFixKind(error);
      return {
        label: kind ? AI_FIX_LABELS[kind] : "Set up AI",
        run: () => ctx.openSettings("ai", kind),
      };
    }
    case "connect_console":
      return { label: "Connect console", run: () => ctx.openSettings("consoles") };
    default:
      return undefined;
  }
}

// The text a screen shows for a failed read: a command that is not built yet says so, anything
// else reads as the screen's own failure text.
export function failureText(error: UiError, fallback: string): string {
  return error.code === "unsupported" ? error.message : fallback;
}
