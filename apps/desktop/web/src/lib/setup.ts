// Shared pieces of the set-up forms: reading dropped files, and the AI providers' recommendation
// and install steps.

export const DROP_LIMIT_BYTES = 2 * 1024 * 1024;

// The text of a dropped file: UTF-16 by its byte-order mark, else UTF-8; at most 2 MB.
export function decodeDropped(name: string, bytes: Uint8Array): { text: string } | { error: string } {
  if (bytes.length > DROP_LIMIT_BYTES) return { error: `${name} is larger than 2 MB.` };
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { text: new TextDecoder("utf-16le").decode(bytes.subarray(2)) };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { text: new TextDecoder("utf-16be").decode(bytes.subarray(2)) };
  return { text: new TextDecoder("utf-8").decode(bytes) };
}

export interface AiStep {
  id: string;
  title: string;
  command?: string | null;
  done: boolean;
}

export interface AiProviderStatus {
  id: string;
  name?: string;
  installed?: boolean;
  version?: string | null;
  signedIn?: boolean;
  ready?: boolean;
  error?: string | null;
  steps?: AiStep[];
}

export const KEY_PROVIDERS = ["anthropic_api", "openrouter"];

export const PROVIDER_NAMES: Record<string, string> = {
  claude_code: "Claude Code", codex: "Codex", opencode: "OpenCode", ollama: "Ollama", gemini: "Gemini CLI",
  cursor: "Cursor", grok: "Grok Build", antigravity: "Antigravity CLI", anthropic_api: "Anthropic API",
  openrouter: "OpenRouter",
};

export function providerName(p: AiProviderStatus): string {
  return p.name || PROVIDER_NAMES[p.id] || p.id;
}

function openSteps(p: AiProviderStatus): number {
  return (p.steps ?? []).filter((s) => !s.done).length;
}

// The provider onboarding puts first: the selected one when ready, else the first ready one, else
// Claude Code when installed, else the program provider with the fewest steps left.
export function recommendProvider(providers: readonly AiProviderStatus[], selected: string | null | undefined): AiProviderStatus | null {
  const chosen = providers.find((p) => p.id === selected);
  if (chosen?.ready) return chosen;
  const ready = providers.find((p) => p.ready);
  if (ready) return ready;
  const claude = providers.find((p) => p.id === "claude_code" && p.installed);
  if (claude) return claude;
  let best: AiProviderStatus | null = null;
  for (const p of providers) {
    if (KEY_PROVIDERS.includes(p.id)) continue;
    if (!best || openSteps(p) < openSteps(best)) best = p;
  }
  return best;
}

// A command that downloads a script and pipes it into a shell is never run from the window: the
// user reads it, and the vendor's page, first.
export function pipesDownloadIntoShell(command: string): boolean {
  return /\b(curl|wget|irm|iwr|Invoke-WebRequest|Invoke-RestMethod)\b[^|]*\|\s*(sudo\s+)?(ba|z|da|k)?sh\b|\|\s*iex\b/i.test(command);
}

export function canOpenInTerminal(step: AiStep): boolean {
  return ["install", "sign_in", "finish"].includes(step.id) && !pipesDownloadIntoShell(step.command ?? "");
}

export function stepsLeftText(n: number): string {
  return n === 1
    ? "1 step left. Open it in Terminal, then choose Check again."
    : `${n} steps left. Open each one in Terminal, then choose Check again.`;
}
