// The toast stack: at most four shown, each with its own lifetime, all paused while the stack
// has pointer or keyboard focus.
import { createStore } from "zustand/vanilla";
import { useStore } from "zustand";

export type Tone = "info" | "success" | "error";

export interface ToastAction {
  label: string;
  run: () => void;
}

export interface Toast {
  id: number;
  tone: Tone;
  text: string;
  action?: ToastAction;
}

interface Timer {
  handle?: ReturnType<typeof setTimeout>;
  startedAt: number;
  left: number;
}

interface ToastState {
  toasts: Toast[];
}

export const toastStore = createStore<ToastState>()(() => ({ toasts: [] }));
const timers = new Map<number, Timer>();
let counter = 0;
let paused = false;

function lifetime(t: Toast): number {
  if (t.tone === "error") return 10_000;
  if (t.action) return 7_000;
  return 4_000;
}

function arm(id: number, ms: number) {
  const timer: Timer = { startedAt: Date.now(), left: ms };
  timer.handle = setTimeout(() => dismiss(id), ms);
  timers.set(id, timer);
}

export function dismiss(id: number): void {
  const t = timers.get(id);
  if (t?.handle) clearTimeout(t.handle);
  timers.delete(id);
  toastStore.setState((s) => ({ toasts: s.toasts.filter((x) => x.id !== id) }));
}

function add(tone: Tone, text: string, action?: ToastAction): number {
  const current = toastStore.getState().toasts;
  for (const old of current.slice(0, Math.max(0, current.length - 3))) dismiss(old.id);
  const toast: Toast = { id: ++counter, tone, text, action };
  toastStore.setState((s) => ({ toasts: [...s.toasts, toast] }));
  const ms = lifetime(toast);
  if (paused) timers.set(toast.id, { startedAt: Date.now(), left: ms });
  else arm(toast.id, ms);
  return toast.id;
}

export const toast = {
  info: (text: string, action?: ToastAction) => add("info", text, action),
  success: (text: string, action?: ToastAction) => add("success", text, action),
  error: (text: string, action?: ToastAction) => add("error", text, action),
};

export function pause(): void {
  if (paused) return;
  paused = true;
  const now = Date.now();
  for (const t of timers.values()) {
    if (t.handle) {
      clearTimeout(t.handle);
      t.handle = undefined;
      t.left = Math.max(0, t.left - (now - t.startedAt));
    }
  }
}

export function resume(): void {
  if (!paused) return;
  paused = false;
  for (const [id, t] of [...timers]) arm(id, Math.max(t.left, 1_000));
}

export function useToasts(): Toast[] {
  return useStore(toastStore, (s) => s.toasts);
}
