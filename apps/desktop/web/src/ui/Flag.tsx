// A market's flag: the flag set loads once, on first use, as its own script chunk.
import { useEffect, useState } from "react";

type FlagSet = Record<string, string>;
let flagSet: Promise<FlagSet> | undefined;

function loadFlags(): Promise<FlagSet> {
  flagSet ??= import("country-flag-icons/string/3x2").then((m) => m as unknown as FlagSet);
  return flagSet;
}

export function Flag({ country, size = 16 }: { country: string; size?: number }) {
  const [svg, setSvg] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void loadFlags().then((set) => live && setSvg(set[country.toUpperCase()] ?? null), () => {});
    return () => {
      live = false;
    };
  }, [country]);
  if (!svg) return <span className="flag" style={{ width: size, height: (size * 2) / 3 }} aria-hidden="true" />;
  return (
    <img className="flag" alt="" aria-hidden="true" width={size} height={(size * 2) / 3}
      src={`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`} />
  );
}
