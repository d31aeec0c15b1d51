// The detail of one board cell: the phrase searched in that market, its measures, the top 10
// and the competitors there.
import { useEffect, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Pin, Trash2, X } from "lucide-react";
import { api } from "../api";
import type { UiError } from "../backend";
import { competitionOfMedian, rankMove, verdictOf, volatilityOf, type BoardCell, type Competitor } from "../lib/board";
import { failureText } from "../lib/errors";
import { ago, compact, rank } from "../lib/format";
import { useDispatch } from "../lib/queries";
import { Button, Spinner } from "./kit";

interface TermView {
  label: string;
  market: { country: string; name: string };
  cell: BoardCell;
  search?: { phrase: string; resultCount?: number | null; unsure?: boolean } | null;
  top?: { position: number; app: { id: string; name: string; ratingCount?: number | null }; isMine?: boolean }[];
  competitors?: Competitor[];
  checkedAt?: string | null;
  volatility?: number | null;
}

export function TermPopover({ projectId, keywordId, market, pinned, onPin, onRemove, onClose }: {
  projectId: string; keywordId: string; market: string; pinned: boolean;
  onPin: () => void; onRemove: () => void; onClose: () => void;
}) {
  const term = useQuery<TermView, UiError>({
    queryKey: ["term", projectId, keywordId, market],
    queryFn: () => api.term<TermView>(projectId, keywordId, market),
  });
  const dispatch = useDispatch();
  const stored = term.data?.cell.phrase ?? "";
  const [phrase, setPhrase] = useState(stored);
  useEffect(() => setPhrase(stored), [stored]);
  const setTerm = (text: string) => void dispatch.send({ type: "term.set", keywordId, market, phrase: text }).catch(() => {});
  const commit = () => {
    if (phrase.trim() !== stored) setTerm(phrase.trim());
  };

  const data = term.data;
  const cell = data?.cell;
  const verdict = verdictOf(cell);
  const move = rankMove(cell);
  const competition = competitionOfMedian(cell?.top5Ratings);
  const volatility = volatilityOf(data?.volatility);
  return (
    <aside className="term-popover" role="dialog" aria-label={data ? `${data.label} in ${data.market.name}` : "Keyword detail"}
      onKeyDown={(e) => e.key === "Escape" && onClose()}>
      <header>
        <strong>{data ? `${data.market.name} · ${data.label}` : market.toUpperCase()}</strong>
        {data && <span className={`tag tone-${verdict.tone}`} title={verdict.help}>{verdict.label}</span>}
        <span className="spacer" />
        <button type="button" className="icon" aria-pressed={pinned} aria-label="Pin" title="Pin: keep open and follow the cells you click" onClick={onPin}>
          <Pin size={14} />
        </button>
        <button type="button" className="icon" aria-label="Remove keyword" onClick={onRemove}><Trash2 size={14} /></button>
        <button type="button" className="icon" aria-label="Close" onClick={onClose}><X size={14} /></button>
      </header>
      {term.isPending && <Spinner label="Loading" />}
      {term.isError && <p className="error" role="alert">{failureText(term.error, "This keyword couldn't be loaded. It may have been removed.")}</p>}
      {data && cell && (
        <>
          <label className="field">
            <span>Search phrase in this market</span>
            <span className="phrase-row">
              <input value={phrase} onChange={(e) => setPhrase(e.target.value)} onBlur={commit}
                onKeyDown={(e) => e.key === "Enter" && commit()} />
              {cell.overridden && <Button variant="ghost" onClick={() => setTerm("")}>Reset</Button>}
            </span>
            <small className="muted">{cell.overridden ? "Clear it to use the localized default" : "Custom phrase for this market"}</small>
          </label>
          {!cell.checked ? (
            <p className="muted">This phrase hasn't been checked in {data.market.name} yet. Run a check to see ranks and the leading apps.</p>
          ) : (
            <>
              {data.search && (
                <p className="muted">
                  Searched “{data.search.phrase}”{data.search.resultCount != null && `: ${data.search.resultCount} results`}
                  {data.search.unsure && <span className="tag warn" title="The rank moved sharply and a second search did not agree, so no alert was sent."> Unconfirmed rank</span>}
                </p>
              )}
              <dl className="term-stats">
                <dt>Rank</dt><dd>{rank(cell.rank ?? null)}{move ? ` (${move > 0 ? "▲" : "▼"}${Math.abs(move)})` : ""}</dd>
                <dt>Est. volume</dt><dd>{cell.estimate?.volume ?? "–"}</dd>
                <dt>Difficulty</dt><dd>{cell.calibration === "uncalibrated" ? "≈" : ""}{cell.estimate?.difficulty ?? "–"}</dd>
                <dt>Competition</dt><dd title={competition?.help}>{competition?.label ?? "–"}</dd>
                <dt>Popularity</dt><dd>{cell.popularity ? cell.popularity.score : "–"}</dd>
                <dt>Results</dt><dd title={volatility.title} className={volatility.high ? "warn" : undefined}>{volatility.text}</dd>
              </dl>
              <h4>Top 10 for “{data.search?.phrase ?? data.label}” {data.checkedAt && <small className="muted">checked {ago(data.checkedAt)}</small>}</h4>
              <ol className="term-top">
                {(data.top ?? []).slice(0, 10).map((t) => (
                  <li key={t.app.id} value={t.position} className={t.isMine ? "mine" : undefined}>
                    <span className="blur-sensitive">{t.app.name}</span> <small className="muted">{compact(t.app.ratingCount ?? 0)} ratings</small>
                  </li>
                ))}
              </ol>
              <h4>Competitors in {data.market.name}</h4>
              {(data.competitors ?? []).length === 0 ? <p className="muted">No recurring rival for this phrase here yet.</p> : (
                <ul>{(data.competitors ?? []).map((c) => <li key={c.app.id} className="blur-sensitive">{c.app.name}</li>)}</ul>
              )}
            </>
          )}
        </>
      )}
    </aside>
  );
}
