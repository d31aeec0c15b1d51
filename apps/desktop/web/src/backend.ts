// The one backend of the page: the window shell's command bridge when the shell announced itself,
// else a demo backend that answers nothing (the full demo arrives with the interface).

export type EventHandler = (payload: unknown) => void;

export interface Backend {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  invokeRaw?(command: string, body: Uint8Array, headers: Record<string, string>): Promise<unknown>;
  listen(event: string, handler: EventHandler): Promise<() => void>;
}

export interface UiError {
  code: string;
  message: string;
  action?: string;
  details?: unknown;
}

declare global {
  interface Window {
    __VORLAQUIN_SHELL__?: { ipc: string; events: string };
  }
}

let backend: Promise<Backend> | undefined;

async function shellBackend(): Promise<Backend> {
  const [core, event] = await Promise.all([import("./shell/core"), import("./shell/event")]);
  return {
    invoke: (command, args) => core.invoke(command, args),
    invokeRaw: (command, body, headers) => core.invokeRaw(command, body, headers),
    listen: (name, handler) => event.listen(name, (e) => handler(e.payload)),
  };
}

function demoBackend(): Backend {
  const unavailable = (command: string) =>
    Promise.reject({ code: "unsupported", message: `${command} is not available yet` });
  return {
    invoke: (command) => unavailable(command),
    listen: async () => () => {},
  };
}

export function getBackend(): Promise<Backend> {
  if (!backend) {
    backend = window.__VORLAQUIN_SHELL__ ? shellBackend() : Promise.resolve(demoBackend());
  }
  return backend;
}

// Any failure of a command as the one error record the screens handle.
export function toUiError(error: unknown): UiError {
  if (error && typeof error === "object") {
    const e = error as { code?: unknown; message?: unknown };
    if (typeof e.code === "string" && typeof e.message === "string") return error as UiError;
  }
  if (typeof error === "string") {
    try {
      const parsed = JSON.parse(error);
      if (parsed && typeof parsed.code === "string" && typeof parsed.message === "string") {
        return parsed as UiError;
      }
    } catch {
      // not JSON: the text itself is the message
    }
    return { code: "internal", message: error };
  }
  if (error instanceof Error) return { code: "internal", message: error.message };
  return { code: "internal", message: "Something went wrong." };
}

export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const b = await getBackend();
  try {
    return (await b.invoke(command, args)) as T;
  } catch (error) {
    throw toUiError(error);
  }
}

export async function listenEvent(name: string, handler: EventHandler): Promise<() => void> {
  const b = await getBackend();
  return b.listen(name, handler);
}
