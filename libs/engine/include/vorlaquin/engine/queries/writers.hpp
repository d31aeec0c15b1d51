// The result writers of the popularity and periphery queries: each writes its record's keys in
// declared order into a `FieldSink` (views/field_sink.hpp), every key every time, absent values as
// null. Times are RFC 3339 in UTC with whole seconds; days are YYYY-MM-DD.
#pragma once

#include <span>

#include "vorlaquin/engine/popular/popular_searches.hpp"
#include "vorlaquin/engine/popularity/calibration.hpp"
#include "vorlaquin/engine/queries/console_queries.hpp"
#include "vorlaquin/engine/queries/popularity_status.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"

namespace vorlaquin::engine {

void write_popular_searches(FieldSink& sink, const PopularSearches& result);
// The list of three `PopularityProviderStatus`.
void write_popularity_statuses(FieldSink& sink, std::span<const PopularityProviderStatus> list);
void write_search_terms_view(FieldSink& sink, const SearchTermsView& view);
void write_calibration_view(FieldSink& sink, const CalibrationView& view);
void write_next_version(FieldSink& sink, const NextVersion& next);

}  // namespace vorlaquin::engine
