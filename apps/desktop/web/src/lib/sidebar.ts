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
