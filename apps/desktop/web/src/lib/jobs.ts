// A tab's running job from the snapshot, and the texts of its progress card.
import { eta } from "./format";

export interface JobView {
  id: string;
  kind?: string;
  projectId?: string | null;
  label?: string;
  status?: string;
  done?: number;
  total?: number;
  etaSeconds?: number | null;
  message?: string;
  aiPause?: { message: string; resetsAt?: string | null; resumesAt?: string | null } | null;
}

export function runningJob(jobs: readonly JobView[] | undefined, projectId: string, kind: string, label?: RegExp): JobView | null {
  return (jobs ?? []).find((j) => j.projectId === projectId && j.kind === kind &&
    (j.status === "running" || j.status === "queued") && (!label || label.test(j.label ?? ""))) ?? null;
}

export function jobProgress(job: JobView): { when: string; percent: number } {
  const total = job.total ?? 0;
  return {
    when: job.status === "queued" ? "Waiting in queue" : eta(job.etaSeconds),
    percent: total > 0 ? Math.round((100 * (job.done ?? 0)) / total) : 0,
  };
}

// The note of a job whose AI ran out of usage, with the times formatted by the caller.
export function aiPauseText(pause: NonNullable<JobView["aiPause"]>, time: (iso: string) => string): string {
  const resets = pause.resetsAt ? `Its limit resets at ${time(pause.resetsAt)}; ` : "";
  const resumes = pause.resumesAt ? `the job carries on by itself at ${time(pause.resumesAt)}.` : "";
  return `Paused: the AI is out of usage. ${pause.message} ${resets}${resumes}`.trim();
}
