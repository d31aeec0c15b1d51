// Ticks markets of one store; the list comes from list_markets.
import { useMarkets } from "../lib/queries";
import { Spinner } from "./kit";

interface MarketRow {
  country: string;
  name: string;
}

function marketRows(data: unknown): MarketRow[] {
  const list = Array.isArray(data) ? data : ((data as { markets?: unknown[] } | undefined)?.markets ?? []);
  return list.filter((m): m is MarketRow => !!m && typeof (m as MarketRow).country === "string");
}

export function MarketPicker(props: { store: string; label: string; value: string[]; onChange: (v: string[]) => void }) {
  const markets = useMarkets(props.store);
  const rows = marketRows(markets.data);
  const toggle = (country: string) =>
    props.onChange(props.value.includes(country) ? props.value.filter((c) => c !== country) : [...props.value, country]);
  return (
    <fieldset className="markets">
      <legend>{props.label}</legend>
      {markets.isPending && <Spinner label="Loading markets" />}
      {markets.isError && <p className="error" role="alert">{markets.error.message}</p>}
      {rows.map((m) => (
        <label key={m.country}>
          <input type="checkbox" checked={props.value.includes(m.country)} onChange={() => toggle(m.country)} />
          {m.name} <small>{m.country.toUpperCase()}</small>
        </label>
      ))}
    </fieldset>
  );
}
