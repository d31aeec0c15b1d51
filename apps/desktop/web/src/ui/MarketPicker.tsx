// Ticks markets of one store; the list comes from list_markets.
import { useState } from "react";
import { useMarkets } from "../lib/queries";
import { STORE_NAMES, type Store } from "../lib/format";
import { addMarkets, byPotential, coverage, filterMarkets, formatCoverage, topMarkets, type Market } from "../lib/markets";
import { Spinner } from "./kit";
import { Flag } from "./Flag";

function marketRows(data: unknown): Market[] {
  const list = Array.isArray(data) ? data : ((data as { markets?: unknown[] } | undefined)?.markets ?? []);
  return list.filter((m): m is Market => !!m && typeof (m as Market).country === "string");
}

export function MarketPicker(props: { store: Store; label?: string; value: string[]; onChange: (v: string[]) => void }) {
  const markets = useMarkets(props.store);
  const [filter, setFilter] = useState("");
  const [sorted, setSorted] = useState(true);
  const all = marketRows(markets.data);
  const filtered = filterMarkets(all, filter);
  const shown = sorted ? byPotential(filtered) : filtered;
  const storeName = STORE_NAMES[props.store];
  const toggle = (country: string) =>
    props.onChange(props.value.includes(country) ? props.value.filter((c) => c !== country) : [...props.value, country]);
  const ticked = props.value.filter((c) => all.some((m) => m.country === c)).length;
  const device = props.store === "apple" ? "iPhone" : "Android";
  return (
    <fieldset className="markets">
      <legend>
        {props.label ?? "Markets"}{" "}
        <span className="muted" title={`Share of the ${storeName}'s estimated ${device} users (smartphone users × platform share) in the ticked countries.`}>
          {ticked} of {all.length} tracked · {formatCoverage(coverage(all, props.value))} of the {storeName}
        </span>
      </legend>
      {markets.isPending && <Spinner label="Loading markets" />}
      {markets.isError && <p className="error" role="alert">{markets.error.message}</p>}
      <div className="market-tools">
        <button type="button" onClick={() => props.onChange(addMarkets(props.value, shown.map((m) => m.country)))}>
          {shown.length < all.length ? "All shown" : "All"}
        </button>
        <button type="button" onClick={() => props.onChange(addMarkets(props.value, shown.filter((m) => m.englishSearch).map((m) => m.country)))}>
          English-searching
        </button>
        <button type="button" onClick={() => props.onChange([])}>None</button>
        {[5, 10, 18].filter((n) => n < all.length).map((n) => (
          <button key={n} type="button" onClick={() => props.onChange(topMarkets(all, n))}>Top {n}</button>
        ))}
        <label><input type="checkbox" checked={sorted} onChange={(e) => setSorted(e.target.checked)} /> Sort by potential</label>
        {all.length > 8 && (
          <input placeholder="Filter by country or language" aria-label="Filter by country or language" value={filter}
            onChange={(e) => setFilter(e.target.value)} />
        )}
      </div>
      <div className="market-list">
        {shown.map((m) => (
          <label key={m.country}>
            <input type="checkbox" checked={props.value.includes(m.country)} onChange={() => toggle(m.country)} />
            <Flag country={m.country} /> {m.name} <small>{m.country.toUpperCase()}</small>
          </label>
        ))}
      </div>
    </fieldset>
  );
}
