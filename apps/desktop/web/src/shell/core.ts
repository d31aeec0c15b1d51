// The window shell's command module: one UI command per request to the program's own origin.
// Success is the result; a refusal is thrown as the failure value the program sent (an error
// object, or a text).

function bridge() {
  const shell = window.__VORLAQUIN_SHELL__;
  if (!shell) throw new Error("the window shell is not present");
  return shell;
}

async function answer(response: Response): Promise<unknown> {
  const text = await response.text();
  let value: unknown = text;
  try {
    value = text === "" ? null : JSON.parse(text);
  } catch {
    // a plain text failure
  }
  if (!response.ok) throw value;
  return value;
}

export async function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const response = await fetch(bridge().ipc + encodeURIComponent(command), {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(args),
  });
  return answer(response);
}

export async function invokeRaw(
  command: string,
  body: Uint8Array,
  headers: Record<string, string>,
): Promise<unknown> {
  const response = await fetch(bridge().ipc + encodeURIComponent(command), {
    method: "POST",
    credentials: "same-origin",
    headers: { ...headers, "Content-Type": "application/octet-stream" },
    body: body as unknown as BodyInit,
  });
  return answer(response);
}
