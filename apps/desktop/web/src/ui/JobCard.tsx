// The progress card of a tab's running job, with Stop and, when the AI ran out of usage, Retry now.
import { aiPauseText, jobProgress, type JobView } from "../lib/jobs";
import { useDispatch } from "../lib/queries";
import { Button, Spinner } from "./kit";

const clock = (iso: string) => new Date(iso).toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit" });

export function JobCard({ job, title }: { job: JobView; title: string }) {
  const dispatch = useDispatch();
  const { when, percent } = jobProgress(job);
  return (
    <div className="card job-card" role="status" aria-label={title}>
      <Spinner />
      <strong>{title}</strong>
      <span className="muted">{when}</span>
      <span>{percent}% · {job.done ?? 0} of {job.total ?? 0}</span>
      <Button variant="ghost" onClick={() => void dispatch.send({ type: "job.stop", jobId: job.id }).catch(() => {})}>Stop</Button>
      {job.message && <small className="muted">{job.message}</small>}
      {job.aiPause && (
        <p className="warn">
          {aiPauseText(job.aiPause, clock)}{" "}
          <Button variant="ghost" onClick={() => void dispatch.send({ type: "job.resume", jobId: job.id }).catch(() => {})}>Retry now</Button>
        </p>
      )}
    </div>
  );
}
