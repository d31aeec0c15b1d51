// The rankings board: one row per phrase, one column per market.
import type { Project } from "../lib/queries";
import { useBoard } from "../lib/queries";
import { rank } from "../lib/format";
import { failureText } from "../lib/errors";
import { uiStore } from "../lib/ui-state";
import { Button, Empty, Spinner } from "./kit";
import { Flag } from "./Flag";

export function RankingsTab({ project }: { project: Project }) {
  const board = useBoard(project.id);
  if (board.isPending) return <Spinner label="Loading" />;
  if (board.isError) {
    return <p className="error" role="alert">{failureText(board.error, "Rankings couldn't be loaded. Try running a check again.")}</p>;
  }
  const markets = board.data.markets ?? [];
  const rows = (board.data.sections ?? []).filter((s) => s.id !== "hidden").flatMap((s) => s.rows);
  if (rows.length === 0) {
    return (
      <Empty title="No keywords yet"
        text="Add a few phrases people might type into the store search. Each one becomes a row here, with your rank, difficulty and demand in every market you track.">
        <Button variant="primary" onClick={() => uiStore.getState().go("keywords")}>Add keywords</Button>
      </Empty>
    );
  }
  return (
    <table className="grid">
      <thead>
        <tr><th>Keyword</th>{markets.map((m) => <th key={m.country} title={m.name}><Flag country={m.country} /> {m.country.toUpperCase()}</th>)}</tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr key={r.keywordId}>
            <td>{r.label}</td>
            {markets.map((m) => {
              const cell = r.cells?.[m.country];
              return <td key={m.country}>{cell?.checked ? rank(cell.rank) : "–"}</td>;
            })}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
