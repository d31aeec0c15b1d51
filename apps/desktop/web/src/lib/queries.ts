// The query client, the query families the screens read, and the engine-event handling that
// keeps them fresh.
import { QueryClient, keepPreviousData, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { api, listenEvent } from "../api";
import { toUiError, type UiError } from "../backend";
import { describeError, fixActionFor } from "./errors";
import { EVERYTHING, ScopeCoalescer, matchesScope, scopeOfAction, scopeOfStateChanged, type Action, type InvalidationScope } from "./scope";
import { toast } from "./toasts";
import { createRenderQueue, type ScreenshotRenderer } from "./render-queue";
import { uiStore } from "./ui-state";
import type { Board } from "./board";
import type { JobView } from "./jobs";

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: false, refetchOnWindowFocus: false, staleTime: 5_000 },
      mutations: { retry: false },
    },
  });
}

export function invalidateScope(client: QueryClient, scope: InvalidationScope, cancelRefetch = true) {
  return client.invalidateQueries(
    { predicate: (q) => matchesScope(q.queryKey, scope) },
    { cancelRefetch },
  );
}

// A job view from the engine replaces the snapshot's job with the same id, or goes first.
export function applyJobProgress<J extends { id?: unknown }, T extends { jobs?: J[] }>(
  snapshot: T | undefined,
  job: J,
): T | undefined {
  if (!snapshot) return snapshot;
  const jobs = snapshot.jobs ?? [];
  const at = jobs.findIndex((j) => j.id === job.id);
  return { ...snapshot, jobs: at >= 0 ? jobs.map((j, i) => (i === at ? job : j)) : [job, ...jobs] };
}

let screenshotRenderer: ScreenshotRenderer | undefined;

// The screenshots tab registers its rasteriser here.
export function setScreenshotRenderer(render: ScreenshotRenderer | undefined): void {
  screenshotRenderer = render;
}

// Subscribes the engine events; returns the function that drops them.
export function subscribeEngineEvents(client: QueryClient): () => void {
  const coalescer = new ScopeCoalescer((scope) => void invalidateScope(client, scope, false));
  const renders = createRenderQueue({
    read: (projectId) => api.screenshots(projectId),
    renderer: () => screenshotRenderer,
    success: (text) => toast.success(text),
    failure: (text) => toast.error(text),
    invalidate: (projectId) => void client.invalidateQueries({ queryKey: ["screenshots", projectId] }),
  });
  const unlisteners: Promise<() => void>[] = [
    listenEvent("state://changed", (payload) => coalescer.add(scopeOfStateChanged(payload))),
    listenEvent("jobs://progress", (payload) => {
      const job = payload as { id?: unknown };
      client.setQueryData(["snapshot"], (old: Snapshot | undefined) =>
        applyJobProgress(old, job as NonNullable<Snapshot["jobs"]>[number]));
    }),
    listenEvent("updates://changed", (payload) => client.setQueryData(["updates"], payload)),
    listenEvent("alerts://rank", (payload) => {
      const alert = payload as RankAlert;
      rememberRankAlert(alert);
      void client.invalidateQueries({ queryKey: ["alerts"] });
      toast.info(`${alert.title}: ${alert.body}`, { label: "View", run: () => uiStore.getState().go("alerts") });
    }),
    listenEvent("screenshots://render", (payload) => {
      const projectId = (payload as { projectId?: unknown } | null)?.projectId;
      if (typeof projectId === "string") void renders.request(projectId);
    }),
  ];
  return () => {
    renders.stop();
    coalescer.dispose();
    for (const u of unlisteners) void u.then((off) => off()).catch(() => {});
  };
}

export interface RankAlert {
  alertId: string;
  title: string;
  body: string;
  kind?: string;
  projectName?: string;
}

const rankAlerts = new Map<string, RankAlert>();

export function rememberRankAlert(alert: RankAlert): void {
  if (rankAlerts.has(alert.alertId)) {
    rankAlerts.set(alert.alertId, alert);
    return;
  }
  rankAlerts.set(alert.alertId, alert);
  while (rankAlerts.size > 200) rankAlerts.delete(rankAlerts.keys().next().value as string);
}

export function rankAlertMemory(): RankAlert[] {
  return [...rankAlerts.values()];
}

// ---- families used by the screens

export interface Project {
  id: string;
  store: "apple" | "google";
  kind?: string;
  name: string;
  iconUrl?: string | null;
  developer?: string | null;
  appId?: string | null;
  mainMarket?: string;
  order: number;
  busy?: boolean;
  checkedAt?: string | number | null;
  keywordCount?: number;
  pairedWith?: string | null;
}

export interface Snapshot {
  projects?: Project[];
  jobs?: JobView[];
  settings?: { onboarded?: boolean; theme?: string; blurMode?: boolean; defaultMarkets?: Record<string, string[]> };
}

export function useSnapshot() {
  return useQuery<Snapshot, UiError>({ queryKey: ["snapshot"], queryFn: () => api.snapshot<Snapshot>() });
}

export function useBoard(projectId: string | null) {
  return useQuery<Board, UiError>({
    queryKey: ["board", projectId],
    queryFn: () => api.board<Board>(projectId as string),
    enabled: projectId !== null,
    placeholderData: (prev, prevQuery) => (prevQuery?.queryKey[1] === projectId ? prev : undefined),
  });
}

export function useMarkets(store: string) {
  return useQuery<unknown, UiError>({ queryKey: ["markets", store], queryFn: () => api.markets(store), staleTime: Infinity });
}

export function useSearch(store: string, country: string, term: string, limit: number, enabled = true) {
  return useQuery<unknown, UiError>({
    queryKey: ["search", store, country, term, limit],
    queryFn: () => api.searchStore({ store, country, term, limit }),
    enabled: enabled && term.trim() !== "",
    placeholderData: keepPreviousData,
  });
}

export function useAiStatus(poll: boolean) {
  return useQuery<unknown, UiError>({
    queryKey: ["ai"],
    queryFn: () => api.aiStatus(),
    refetchInterval: poll ? 2_500 : false,
  });
}

export type { Board, BoardRow } from "./board";

// ---- dispatch

export function useDispatch(options: { silent?: boolean } = {}) {
  const client = useQueryClient();
  const mutation = useMutation<unknown, UiError, Action>({
    mutationFn: async (action) => {
      try {
        return await api.dispatch(action);
      } catch (e) {
        throw toUiError(e);
      }
    },
    onSettled: (_data, _error, action) => void invalidateScope(client, scopeOfAction(action)),
    onError: (error) => {
      if (options.silent) return;
      const fix = fixActionFor(error, {
        dispatchPackageAdd: async (accountId, packageName) => {
          await api.dispatch({ type: "console.packages.add", accountId, packageName });
        },
        openSettings: (tab, focus) => uiStore.getState().openSettings(tab as never, focus ?? null),
        notify: (tone, text) => (tone === "success" ? toast.success(text) : toast.error(text)),
        invalidateEverything: () => void invalidateScope(client, EVERYTHING),
      });
      toast.error(describeError(error), fix);
    },
  });
  const send = useCallback((action: Action) => mutation.mutateAsync(action), [mutation]);
  return { send, pending: mutation.isPending, error: mutation.error };
}
