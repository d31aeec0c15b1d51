// The small kit of controls the screens share.
import { createContext, useContext, useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { Loader2, X } from "lucide-react";
import { monogram } from "../lib/format";

export function Logo({ size = 28 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden="true">
      <rect width="32" height="32" rx="8" fill="#1c1f26" />
      <polyline points="6,21 12,13 17,18 24,9" fill="none" stroke="#fff" strokeWidth="2.5" strokeLinejoin="round" />
      <circle cx="25" cy="9" r="2.6" fill="#4f8cff" />
    </svg>
  );
}

export function Spinner({ label }: { label?: string }) {
  return <Loader2 className="spin" size={14} role={label ? "status" : undefined} aria-label={label} />;
}

export function Button(props: {
  children: ReactNode;
  onClick?: () => void;
  variant?: "primary" | "secondary" | "ghost" | "danger";
  disabled?: boolean;
  loading?: boolean;
  title?: string;
  type?: "button" | "submit";
  label?: string;
}) {
  return (
    <button
      type={props.type ?? "button"}
      className={`btn btn-${props.variant ?? "secondary"}`}
      onClick={props.onClick}
      disabled={props.disabled || props.loading}
      title={props.title}
      aria-label={props.label}
    >
      {props.loading && <Spinner />}
      {props.children}
    </button>
  );
}

export function Empty({ title, text, children }: { title: string; text?: string; children?: ReactNode }) {
  return (
    <div className="empty">
      <h3>{title}</h3>
      {text && <p>{text}</p>}
      {children}
    </div>
  );
}

const dialogStack: HTMLElement[] = [];

export function modalOpen(): boolean {
  return dialogStack.length > 0 || document.querySelector('[aria-modal="true"]') !== null;
}

const FOCUSABLE = 'button, a[href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

export function Dialog(props: {
  title: string;
  description?: string;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  wide?: boolean;
}) {
  const ref = useRef<HTMLDivElement>(null);
  // The latest close handler, so that a parent's re-render never re-runs the focus set-up.
  const closeRef = useRef(props.onClose);
  closeRef.current = props.onClose;
  const onClose = () => closeRef.current();
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const before = document.activeElement as HTMLElement | null;
    dialogStack.push(el);
    const first = el.querySelector<HTMLElement>("[data-autofocus]") ?? el.querySelector<HTMLElement>(FOCUSABLE);
    first?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (dialogStack[dialogStack.length - 1] !== el) return;
      if (e.key === "Escape") {
        e.preventDefault();
        closeRef.current();
      } else if (e.key === "Tab") {
        const items = [...el.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((x) => !x.hasAttribute("disabled"));
        if (items.length === 0) return;
        const at = items.indexOf(document.activeElement as HTMLElement);
        const next = e.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
        e.preventDefault();
        items[next].focus();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      dialogStack.splice(dialogStack.indexOf(el), 1);
      before?.focus?.();
    };
  }, []);
  return (
    <div className="backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={ref} className={`dialog${props.wide ? " wide" : ""}`} role="dialog" aria-modal="true" aria-label={props.title}>
        <header>
          <div>
            <h2>{props.title}</h2>
            {props.description && <p className="muted">{props.description}</p>}
          </div>
          <button type="button" className="icon" aria-label="Close" onClick={onClose}>
            <X size={16} />
          </button>
        </header>
        <div className="dialog-body">{props.children}</div>
        {props.footer && <footer>{props.footer}</footer>}
      </div>
    </div>
  );
}

export function Segmented<T extends string>(props: {
  label: string;
  value: T;
  options: { value: T; label: string }[];
  onChange: (v: T) => void;
}) {
  return (
    <div className="segmented" role="radiogroup" aria-label={props.label}>
      {props.options.map((o) => (
        <button
          key={o.value}
          type="button"
          role="radio"
          aria-checked={o.value === props.value}
          className={o.value === props.value ? "on" : ""}
          onClick={() => props.onChange(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

export function AppIcon({ name, url, size = 20 }: { name: string; url?: string | null; size?: number }) {
  if (url) return <img src={url} alt="" width={size} height={size} style={{ borderRadius: size * 0.22 }} />;
  const { letters, hue } = monogram(name);
  return (
    <span
      className="monogram"
      aria-hidden="true"
      style={{ width: size, height: size, fontSize: size * 0.4, borderRadius: size * 0.22, background: `hsl(${hue} 22% 38%)` }}
    >
      {letters}
    </span>
  );
}

// The app page's header slot: a tab places its own header buttons there; outside the page they
// render in place.
export const HeaderSlot = createContext<HTMLElement | null>(null);

export function HeaderActions({ children }: { children: ReactNode }) {
  const slot = useContext(HeaderSlot);
  return slot ? createPortal(children, slot) : <>{children}</>;
}
