// The sidebar's app list: linked App Store / Google Play pairs first, then each store's others.

export interface SidebarProject {
  id: string;
  store: "apple" | "google";
  name: string;
  order: number;
  pairedWith?: string | null;
}

export interface SidebarGroups<P extends SidebarProject> {
  pairs: { apple: P; google: P }[];
  apple: P[];
  google: P[];
  filtered: boolean;
}

export function sidebarGroups<P extends SidebarProject>(projects: readonly P[], filter: string): SidebarGroups<P> {
  const filtered = projects.length > 8;
  const q = filtered ? filter.trim().toLowerCase() : "";
  const matches = (p: P) => q === "" || p.name.toLowerCase().includes(q);
  const byId = new Map(projects.map((p) => [p.id, p]));
  const byOrder = (a: P, b: P) => a.order - b.order;
  const paired = new Set<string>();
  const pairs: { apple: P; google: P }[] = [];
  for (const apple of projects.filter((p) => p.store === "apple").sort(byOrder)) {
    const google = apple.pairedWith ? byId.get(apple.pairedWith) : undefined;
    if (!google || google.store !== "google") continue;
    paired.add(apple.id);
    paired.add(google.id);
    if (matches(apple) || matches(google)) pairs.push({ apple, google });
  }
  const rest = (store: "apple" | "google") =>
    projects.filter((p) => p.store === store && !paired.has(p.id) && matches(p)).sort(byOrder);
  return { pairs, apple: rest("apple"), google: rest("google"), filtered };
}

// The update button at the foot of the sidebar, by the state of the update status.
export interface UpdateStatus {
  state?: string;
  current?: string;
  latest?: string | null;
  notes?: string | null;
  progress?: number | null;
  error?: string | null;
}

export interface UpdateButton {
  label: string;
  title: string;
  aria: string;
  highlighted: boolean;
  click: "install" | "check" | "settings" | null;
}

export function updateButton(s: UpdateStatus): UpdateButton {
  const current = s.current ?? "?";
  switch (s.state) {
    case "available":
      return { label: "Update available", title: s.notes || `Version ${s.latest ?? "?"} is ready to download.`,
        aria: `Update available: version ${s.latest ?? "?"}`, highlighted: true, click: "install" };
    case "downloading": {
      const pct = Math.round(s.progress ?? 0);
      return { label: `Downloading ${pct}%`, title: "Downloading the update", aria: `Downloading update ${pct}%`,
        highlighted: true, click: "settings" };
    }
    case "ready":
      return { label: "Restart to update", title: "Restart Vorlaquin to finish updating.", aria: "Restart to update",
        highlighted: true, click: "settings" };
    case "checking":
      return { label: "Checking for updates…", title: "Checking for updates", aria: "Checking for updates",
        highlighted: false, click: null };
    case "error":
      return { label: "Update check failed", title: s.error || "The update check failed.", aria: "Update check failed, try again",
        highlighted: false, click: "check" };
    default:
      return { label: `Version ${current}`, title: "Check for updates", aria: `Version ${current}, check for updates`,
        highlighted: false, click: "check" };
  }
}
