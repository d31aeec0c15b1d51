// The window shell's event module: one event stream from the program, shared by every listener.

export interface ShellEvent {
  event: string;
  payload: unknown;
}

let source: EventSource | undefined;

function stream(): EventSource {
  const shell = window.__VORLAQUIN_SHELL__;
  if (!shell) throw new Error("the window shell is not present");
  if (!source) source = new EventSource(shell.events, { withCredentials: true });
  return source;
}

export async function listen(name: string, handler: (event: ShellEvent) => void): Promise<() => void> {
  const es = stream();
  const onMessage = (message: MessageEvent) => {
    let payload: unknown = null;
    try {
      payload = JSON.parse(message.data);
    } catch {
      payload = message.data;
    }
    handler({ event: name, payload });
  };
  es.addEventListener(name, onMessage as EventListener);
  return () => es.removeEventListener(name, onMessage as EventListener);
}
