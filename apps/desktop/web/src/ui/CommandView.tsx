// A view whose screen reads one command: shows what it answers, or its error in place (a
// command that is not built yet says so and the rest of the window keeps working).
import { useQuery } from "@tanstack/react-query";
import { invoke, type UiError } from "../backend";
import { describeError } from "../lib/errors";
import { Spinner } from "./kit";

const FAMILY: Record<string, string> = {
  get_dashboard: "dashboard",
  get_actions: "actions",
  get_review_insights: "reviewInsights",
  list_alerts: "alerts",
};

export function CommandView({ title, command }: { title: string; command: string }) {
  const q = useQuery<unknown, UiError>({
    queryKey: [FAMILY[command] ?? command, command === "get_actions" ? "all" : undefined],
    queryFn: () => invoke(command, {}),
  });
  return (
    <section className="panel">
      <h1>{title}</h1>
      {q.isPending && <Spinner label="Loading" />}
      {q.isError && <p className="error" role="alert">{describeError(q.error)}</p>}
      {q.data !== undefined && <pre className="raw">{JSON.stringify(q.data, null, 2)}</pre>}
    </section>
  );
}
