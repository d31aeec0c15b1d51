import { describe, expect, it } from "vitest";
import { canOpenInTerminal, decodeDropped, pipesDownloadIntoShell, recommendProvider, type AiProviderStatus } from "../src/lib/setup";

const setupStep = (id: string, done: boolean) => ({ id, title: id, done });

describe("dropped files", () => {
  it.each([
    [[0xff, 0xfe, 0x68, 0x00, 0x69, 0x00], "hi"],
    [[0xfe, 0xff, 0x00, 0x68, 0x00, 0x69], "hi"],
    [[0xc3, 0xa9], "é"],
  ])("decodes %j", (bytes, text) => {
    expect(decodeDropped("f", new Uint8Array(bytes))).toEqual({ text });
  });

  it("refuses files over 2 MB", () => {
    expect(decodeDropped("big.csv", new Uint8Array(2 * 1024 * 1024 + 1))).toEqual({ error: "big.csv is larger than 2 MB." });
  });
});

describe("AI provider recommendation", () => {
  const codex: AiProviderStatus = { id: "codex", installed: true, steps: [setupStep("sign_in", false)] };
  const gemini: AiProviderStatus = { id: "gemini", installed: false, steps: [setupStep("install", false), setupStep("sign_in", false)] };
  const claude: AiProviderStatus = { id: "claude_code", installed: false, steps: [setupStep("install", false), setupStep("sign_in", false), setupStep("finish", false)] };
  const key: AiProviderStatus = { id: "openrouter", steps: [] };

  it.each([
    ["the selected ready provider", [claude, { ...codex, ready: true }, { ...gemini, ready: true }], "gemini", "gemini"],
    ["the first ready one when the selected is not ready", [claude, { ...codex, ready: true }, gemini], "gemini", "codex"],
    ["Claude Code only when installed", [{ ...claude, installed: true }, codex], null, "claude_code"],
    ["else the program provider with the fewest open steps", [claude, gemini, codex, key], null, "codex"],
    ["the earlier one on a tie", [gemini, { ...codex, steps: [setupStep("install", false), setupStep("sign_in", false)] }], null, "gemini"],
  ])("%s", (_name, providers, selected, expected) => {
    expect(recommendProvider(providers, selected)?.id).toBe(expected);
  });
});

describe("install steps", () => {
  it.each([
    ["curl -fsSL https://example.invalid/install.sh | bash", true],
    ["curl -fsSL https://example.invalid/install.sh | sudo sh", true],
    ["irm https://example.invalid/install.ps1 | iex", true],
    ["npm install -g @vendor/cli", false],
    ["brew install --cask codex", false],
  ])("%s pipes a download into a shell: %s", (command, piped) => {
    expect(pipesDownloadIntoShell(command)).toBe(piped);
    expect(canOpenInTerminal({ id: "install", title: "Install", command, done: false })).toBe(!piped);
  });
});
