// The application root: engine events, the theme, then onboarding or the shell.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { subscribeEngineEvents, useSnapshot } from "../lib/queries";
import { useUi } from "../lib/ui-state";
import { Onboarding } from "./Onboarding";
import { Shell } from "./Shell";
import { Logo } from "./kit";

const THEME_KEY = "vorlaquin.theme";

function afterTwoFrames(run: () => void) {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => requestAnimationFrame(run));
  else setTimeout(() => setTimeout(run, 16), 16);
}

function markSwitching() {
  const root = document.documentElement;
  root.setAttribute("data-theme-switching", "true");
  afterTwoFrames(() => root.removeAttribute("data-theme-switching"));
}

function applyTheme(theme: string) {
  const root = document.documentElement;
  const current = root.getAttribute("data-theme") ?? "system";
  if (current !== theme) {
    root.setAttribute("data-theme-switching", "true");
    if (theme === "system") root.removeAttribute("data-theme");
    else root.setAttribute("data-theme", theme);
    afterTwoFrames(() => root.removeAttribute("data-theme-switching"));
  }
  try {
    if (theme === "system") localStorage.removeItem(THEME_KEY);
    else localStorage.setItem(THEME_KEY, theme);
  } catch {
    console.warn("Couldn't remember the theme for the next launch");
  }
}

export function App() {
  const client = useQueryClient();
  const snapshot = useSnapshot();
  const store = useUi((s) => s.store);
  const blur = snapshot.data?.settings?.blurMode === true;

  useEffect(() => subscribeEngineEvents(client), [client]);
  useEffect(() => {
    const media = window.matchMedia?.("(prefers-color-scheme: dark)");
    media?.addEventListener("change", markSwitching);
    return () => media?.removeEventListener("change", markSwitching);
  }, []);
  useEffect(() => {
    document.documentElement.setAttribute("data-store", store);
    document.documentElement.setAttribute("data-blur", blur ? "true" : "false");
  }, [store, blur]);
  useEffect(() => {
    if (snapshot.data) applyTheme(snapshot.data.settings?.theme ?? "system");
  }, [snapshot.data, snapshot.dataUpdatedAt]);

  const data = snapshot.data;
  if (!data) {
    const failed = !snapshot.isPending;
    return (
      <div className="splash">
        <Logo size={56} />
        {failed ? (
          <p role="alert">
            Vorlaquin couldn't load your data. Restart the app; if it keeps happening, send feedback from the Help menu.
          </p>
        ) : (
          <div className="spinner" role="status" aria-label="Loading" />
        )}
      </div>
    );
  }
  return data.settings?.onboarded ? <Shell snapshot={data} /> : <Onboarding snapshot={data} />;
}
