// The page skeleton: mounts on #root, reads the snapshot through the bridge and shows what came
// back, and lists engine events as they arrive. The full interface replaces this.
import { invoke, listenEvent, toUiError } from "./backend";

const EVENTS = [
  "state://changed",
  "jobs://progress",
  "updates://changed",
  "alerts://rank",
  "screenshots://render",
];

function mount(): HTMLElement {
  const root = document.getElementById("root");
  if (!root) throw new Error("Missing #root element");
  return root;
}

function line(parent: HTMLElement, tag: string, text: string): HTMLElement {
  const el = document.createElement(tag);
  el.textContent = text;
  parent.appendChild(el);
  return el;
}

async function start() {
  const root = mount();
  const splash = document.createElement("div");
  splash.className = "splash";
  splash.setAttribute("role", "status");
  root.appendChild(splash);
  line(splash, "h1", "Vorlaquin");
  const status = line(splash, "p", "Loading");
  const log = line(splash, "pre", "");
  for (const name of EVENTS) {
    await listenEvent(name, (payload) => {
      log.textContent += `${name} ${JSON.stringify(payload)}\n`;
    });
  }
  try {
    await invoke("get_snapshot");
    status.textContent = "Ready";
  } catch (error) {
    const e = toUiError(error);
    status.textContent = `Connected. ${e.message}`;
  }
}

void start();
