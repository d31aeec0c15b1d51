// One writer per result record: each writes its record's keys in declared order into a
// `FieldSink`, every key every time (absent values as null, empty lists as []), numbers by the
// rules of base/numbers.hpp. The UI commands write through a `JsonTextSink`, the IPC server
// through a `JsonValueSink`; both meet the same keys, types and values.
//
// Writers never fail; a text that is not valid UTF-8 fails the text sink (see field_sink.hpp).
#pragma once

#include <span>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/projects/app_facts.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/forms.hpp"

namespace vorlaquin::rules {
struct MarketInfo;
}

namespace vorlaquin::engine {

// `AppSummary`, 11 keys; the rating widened through its shortest decimal, then one decimal.
void write_app_summary(FieldSink& sink, const AppSummary& app);
void write_app_summaries(FieldSink& sink, std::span<const AppSummary> apps);

// `AppFactsView`, 7 keys; `ratingsPerDay` as held (the view rounds it), null when not finite.
void write_app_facts(FieldSink& sink, const AppFactsView& facts);
void write_app_facts_list(FieldSink& sink, std::span<const AppFactsView> facts);

// `MarketInfo`, 18 keys, with the entry's potential. Market figures the catalogue does not know
// are written null: a 0 would present an invented figure as a fact.
void write_market_info(FieldSink& sink, const rules::MarketInfo& market);
// The store's whole catalogue, in catalogue order.
void write_market_list(FieldSink& sink, Store store);

void write_project_summary(FieldSink& sink, const ProjectSummary& project);
void write_cell(FieldSink& sink, const Cell& cell);
// An array of `CompetitorRow`, in the order given.
void write_competitor_rows(FieldSink& sink, std::span<const CompetitorRow> rows);
void write_board(FieldSink& sink, const Board& board);
void write_term_detail(FieldSink& sink, const TermDetail& detail);

// `Job`, 15 keys (the `jobs://progress` payload and every job list).
void write_job(FieldSink& sink, const Job& job);
void write_jobs(FieldSink& sink, std::span<const Job> jobs);
// `Settings`, 21 keys with `alerts` and `defaultMarkets`.
void write_settings(FieldSink& sink, const Settings& settings);
void write_snapshot(FieldSink& sink, const Snapshot& snapshot);

}  // namespace vorlaquin::engine
