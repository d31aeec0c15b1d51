#!/usr/bin/env python3
"""Regenerates the market and pricing figures of the data bundle from the market-figure CSVs.

Usage:
    scripts/build_market_figures.py FIGURES_DIR --retrieved YYYY-MM-DD [--data DATA_DIR]

FIGURES_DIR holds the per-country CSVs (population.csv, gdp-ppp-per-capita.csv,
mobile-os-share.csv, income-groups.csv, gni-ppp-per-capita.csv, gni-atlas-per-capita.csv,
big-mac.csv) with their SOURCES.md. --retrieved is the day those CSVs were taken from their
publishers (it is written into every pricing source). DATA_DIR is the bundle (default: data/ of
this repository).

Rewrites data/markets/statistics.json and data/pricing/pricing.json. Everything the CSVs do not
supply is kept from the current files: names, access shares and notes, smartphone users (no open
source has them), the figures of the reference rows, tier shares, price styles and the code-list
sources. A figure that no CSV has stays absent; nothing is estimated. The build never runs this
script: the JSON it writes is committed. Needs only the Python standard library.
"""
import argparse
import csv
import datetime
import json
import os
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Rows whose figures the product fixes as its reference values: other code and tests rely on them
# (the United States is the yardstick of market potential). Their figures are kept as they are.
REFERENCE_ROWS = ("us", "gb", "de", "ru", "in", "cn")
REFERENCE_FIGURES = ("populationM", "smartphoneUsersM", "iosShare", "androidShare", "gdpPppPerCapita")

# World Bank income groups for fiscal year 2026 (set 1 July 2025 from 2024 GNI per capita, Atlas
# method), from the classification's notes: the lowest GNI per capita of each group, US dollars.
INCOME_GROUPS = {
    "classification": "FY2026",
    "released": "2025-07-01",
    "min_index": {1: 13936, 2: 4496, 3: 1136, 4: 0},
}

# The World Development Indicators release the GNI figures were read from (the datasets mirror's
# update of that day).
WDI_SNAPSHOT = "2026-07-01"

WB_LICENCE = {"licence": "CC BY 4.0", "licence_url": "https://creativecommons.org/licenses/by/4.0/"}


def read_csv(folder, name):
    with open(os.path.join(folder, name), newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    by_country = {}
    for row in rows:
        code = row["country"]
        if code != code.lower() or len(code) != 2 or code in by_country:
            sys.exit(f"{name}: bad or repeated country code {code!r}")
        by_country[code] = row
    return by_country


def number(text, digits):
    """The CSV value as a JSON number: an int when `digits` is 0, else a float of that precision."""
    value = float(text)
    return int(round(value)) if digits == 0 else round(value, digits)


def rows_line(rows, indent="    "):
    return ",\n".join(indent + json.dumps(r, ensure_ascii=False) for r in rows)


def describe_exceptions(rows, usual_year, usual_source_prefix):
    """A note on the rows whose year or source differs from the usual one."""
    years, other_sources = {}, {}
    for code, row in rows.items():
        if not row["source"].startswith(usual_source_prefix):
            other_sources.setdefault(f'{row["source"]} {row["year"]}', []).append(code)
        elif row["year"] != usual_year:
            years.setdefault(row["year"], []).append(code)
    parts = [f"year {y} for {' '.join(sorted(c))}" for y, c in sorted(years.items())]
    parts += [f"{s} for {' '.join(sorted(c))}" for s, c in sorted(other_sources.items())]
    return "; ".join(parts)


def build_statistics(figures, data, apple_order):
    path = os.path.join(data, "markets", "statistics.json")
    current = {r["country"]: r for r in json.load(open(path, encoding="utf-8"))["markets"]}
    population = read_csv(figures, "population.csv")
    gdp = read_csv(figures, "gdp-ppp-per-capita.csv")
    shares = read_csv(figures, "mobile-os-share.csv")

    rows = []
    for code in apple_order:
        old = current.get(code)
        if old is None:
            sys.exit(f"statistics.json has no row for App Store market {code}")
        row = {"country": code, "name": old["name"]}
        if code in REFERENCE_ROWS:
            for key in REFERENCE_FIGURES:
                if key in old:
                    row[key] = old[key]
        else:
            if code in population:
                row["populationM"] = number(population[code]["populationM"], 3)
            if "smartphoneUsersM" in old:
                row["smartphoneUsersM"] = old["smartphoneUsersM"]
            if code in shares:
                row["iosShare"] = number(shares[code]["iosShare"], 4)
                row["androidShare"] = number(shares[code]["androidShare"], 4)
            if code in gdp:
                row["gdpPppPerCapita"] = number(gdp[code]["gdpPppPerCapita"], 0)
        row["accessPct"] = old.get("accessPct", 1.0)
        if "accessNote" in old:
            row["accessNote"] = old["accessNote"]
        rows.append(row)

    def missing(key):
        return " ".join(r["country"] for r in rows if key not in r) or "none"

    pop_year = max(r["year"] for r in population.values())
    gdp_year = max(r["year"] for r in gdp.values())
    period = next(iter(shares.values()))["period"]
    notes = [
        "One row per country, in App Store catalogue order. Generated by "
        "scripts/build_market_figures.py from the market-figure CSVs; a figure that no source has is "
        "left out, never estimated.",
        f"Rows {' '.join(REFERENCE_ROWS)} are the product's reference rows and keep their earlier "
        "figures (UN World Population Prospects 2024, StatCounter 2024 rounded to 0.05, IMF World "
        "Economic Outlook October 2024; smartphone users as below).",
        f"populationM: The World Bank, World Development Indicators SP.POP.TOTL, year {pop_year}, "
        "millions (CC BY 4.0); "
        + (describe_exceptions(population, pop_year, "WB-WDI") or "no exceptions")
        + f". Absent for {missing('populationM')}.",
        f"gdpPppPerCapita: The World Bank, World Development Indicators NY.GDP.PCAP.PP.CD, GDP per "
        f"capita, PPP (current international $), year {gdp_year}, whole dollars (CC BY 4.0); "
        + (describe_exceptions(gdp, gdp_year, "WB-WDI") or "no exceptions")
        + f". Absent for {missing('gdpPppPerCapita')}.",
        f"iosShare, androidShare: StatCounter Global Stats, mobile operating system market share by "
        f"country, {period}, share of mobile web page views as published (not normalised; the two "
        f"need not add up to 1). Absent for {missing('iosShare')}.",
        "smartphoneUsersM: Newzoo Global Mobile Market Report and GSMA Intelligence (2023-2024), "
        "millions, two significant figures; only the larger markets. No openly licensed "
        "per-country source exists, so the other rows have none.",
        "IMF figures: International Monetary Fund, World Economic Outlook database, October 2025 "
        "(IMF Copyright and Usage terms).",
        "accessPct, accessNote: product judgement of how reachable paying users are; 1.0 unless "
        "noted.",
    ]
    text = (
        "{\n  \"_source\": "
        + json.dumps(notes, ensure_ascii=False, indent=2).replace("\n", "\n  ")
        + ",\n  \"markets\": [\n"
        + rows_line(rows)
        + "\n  ]\n}\n"
    )
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return rows


def pricing_sources(current_sources, retrieved, gni_year, big_mac_date):
    def world_bank(source_id, title, indicator, attribution):
        return {
            "id": source_id,
            "title": title,
            "publisher": "The World Bank",
            "url": f"https://data.worldbank.org/indicator/{indicator}",
            **WB_LICENCE,
            "attribution": attribution,
            "last_updated": WDI_SNAPSHOT,
            "retrieved": retrieved,
        }

    sources = [
        {
            "id": f"world-bank-income-groups-{INCOME_GROUPS['classification'].lower()}",
            "title": "World Bank Country and Lending Groups: classification by income level, fiscal "
            f"year {INCOME_GROUPS['classification'][2:]} (GNI per capita in {gni_year}, Atlas method)",
            "publisher": "The World Bank",
            "url": "https://datahelpdesk.worldbank.org/knowledgebase/articles/"
            "906519-world-bank-country-and-lending-groups",
            **WB_LICENCE,
            "attribution": "The World Bank, World Bank Country and Lending Groups",
            "last_updated": INCOME_GROUPS["released"],
            "retrieved": retrieved,
        },
        world_bank(
            "world-bank-wdi-gni-ppp",
            f"GNI per capita, PPP (current international $), {gni_year}",
            "NY.GNP.PCAP.PP.CD",
            "The World Bank, World Development Indicators: GNI per capita, PPP",
        ),
        world_bank(
            "world-bank-wdi-gni-atlas",
            f"GNI per capita, Atlas method (current US$), {gni_year}",
            "NY.GNP.PCAP.CD",
            "The World Bank, World Development Indicators: GNI per capita, Atlas method",
        ),
        {
            "id": "economist-big-mac-index",
            "title": f"The Big Mac index, edition of {big_mac_date} (local price / dollar exchange rate)",
            "publisher": "The Economist",
            "url": "https://github.com/TheEconomist/big-mac-data",
            "licence": "MIT",
            "licence_url": "https://github.com/TheEconomist/big-mac-data/blob/master/LICENCE",
            "attribution": "Copyright (c) 2018 The Economist Newspaper",
            "last_updated": big_mac_date,
            "retrieved": retrieved,
        },
    ]
    # The code lists are not figures of the CSVs: keep their entries as they are.
    sources += [s for s in current_sources if s["id"].startswith("iso-")]
    return sources


def build_pricing(figures, data, retrieved, names):
    path = os.path.join(data, "pricing", "pricing.json")
    current = json.load(open(path, encoding="utf-8"))
    groups = read_csv(figures, "income-groups.csv")
    gni_ppp = read_csv(figures, "gni-ppp-per-capita.csv")
    gni_atlas = read_csv(figures, "gni-atlas-per-capita.csv")
    big_mac = read_csv(figures, "big-mac.csv")

    codes = set(names) | {k.lower() for k in current["countries"]}
    countries = {}
    for code in sorted(codes):
        old = current["countries"].get(code.upper(), {})
        iso3 = {r[code]["iso3"] for r in (groups, gni_ppp, gni_atlas, big_mac) if code in r}
        iso3 |= {old["iso3"]} if old else set()
        if len(iso3) > 1:
            sys.exit(f"{code}: the sources disagree on the three-letter code: {sorted(iso3)}")
        entry = {"iso3": iso3.pop() if iso3 else None, "name": old.get("name") or names.get(code)}
        if code in groups:
            entry["tier"] = int(groups[code]["tier"])
        if code in gni_ppp:
            entry["ppp"] = number(gni_ppp[code]["ppp"], 0)
        if code in gni_atlas:
            entry["atlas"] = number(gni_atlas[code]["atlas"], 0)
        if code in big_mac:
            entry["big_mac_usd"] = number(big_mac[code]["big_mac_usd"], 4)
        if len(entry) == 2:
            continue  # no figure at all: the price plan treats it as an unlisted country
        if entry["iso3"] is None or entry["name"] is None:
            sys.exit(f"{code}: no three-letter code or name")
        countries[code.upper()] = entry

    years = {r["year"] for r in list(gni_ppp.values()) + list(gni_atlas.values())}
    if len(years) != 1:
        sys.exit(f"GNI figures of several years: {sorted(years)}")
    gni_year = years.pop()
    big_mac_date = max(r["date"] for r in big_mac.values())
    tiers = [
        {"tier": t["tier"], "share": t["share"], "min_index": INCOME_GROUPS["min_index"][t["tier"]]}
        for t in current["tiers"]
    ]
    sources = pricing_sources(current["sources"], retrieved, gni_year, big_mac_date)
    version = (f"income groups {INCOME_GROUPS['classification']}; GNI {gni_year}; "
               f"Big Mac {big_mac_date[:7]}")

    def block(value):
        return json.dumps(value, ensure_ascii=False, indent=2).replace("\n", "\n  ")

    country_lines = ",\n".join(
        f"    {json.dumps(code)}: {json.dumps(entry, ensure_ascii=False)}"
        for code, entry in countries.items()
    )
    text = (
        "{\n"
        f"  \"version\": {json.dumps(version)},\n"
        "  \"tiers\": [\n" + rows_line(tiers) + "\n  ],\n"
        "  \"countries\": {\n" + country_lines + "\n  },\n"
        f"  \"reference\": {json.dumps(current['reference'])},\n"
        f"  \"price_styles\": {block(current['price_styles'])},\n"
        f"  \"sources\": {block(sources)}\n"
        "}\n"
    )
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return countries


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("figures", help="folder of the market-figure CSVs")
    parser.add_argument("--retrieved", required=True,
                        help="day the CSV figures were taken from their publishers, YYYY-MM-DD")
    parser.add_argument("--data", default=os.path.join(REPO, "data"), help="the bundle folder")
    args = parser.parse_args()
    datetime.date.fromisoformat(args.retrieved)

    apple = json.load(open(os.path.join(args.data, "markets", "apple.json"), encoding="utf-8"))
    apple_order = [m["country"] for m in apple["markets"]]
    statistics = build_statistics(args.figures, args.data, apple_order)
    countries = build_pricing(args.figures, args.data, args.retrieved,
                              {r["country"]: r["name"] for r in statistics})
    print(f"statistics.json: {len(statistics)} markets; pricing.json: {len(countries)} countries")


if __name__ == "__main__":
    main()
