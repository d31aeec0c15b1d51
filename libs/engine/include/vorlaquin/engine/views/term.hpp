// The detail of one tracked keyword in one market: its board cell (built exactly as the board
// builds it, plus the brand search, listing cover and unsure days of its history), the newest
// stored search behind it, how its estimate was made, the first results with the words that match
// the phrase, the rivals on that search, and how much its results move between checks.
//
// Read-only and synchronous: callers run it on the blocking pool. Each read takes the database
// lock for itself (the project and its board are read under one hold), so a detail is not one
// transaction; the first failed read is the whole call's error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/views/forms.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshot.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

class Engine;

// `market` is trimmed and lower-cased before use.
ApiResult<TermDetail> term_view(Engine& engine, std::string_view project_id,
                                std::string_view keyword_id, std::string_view market);

// The search facts of `latest` from the result-count rows of its window; none without a search.
std::optional<SearchInfo> build_search_info(const storage::SerpSnapshot* latest,
                                            std::string_view phrase, std::string_view language,
                                            std::span<const storage::ResultCountDay> counts);

// The rivals of one stored search: at most the first ten results, each app once, the own app
// left out; `listing` doubles the weight of the search.
std::vector<CompetitorRow> build_term_competitors(const storage::ProjectRow& project,
                                                  const storage::SerpSnapshot& latest,
                                                  bool listing);

// The first 50 results of one stored search with their relevance to `phrase` and the ranges of
// their title and subtitle that match it.
std::vector<TermResult> build_term_results(const storage::ProjectRow& project,
                                           const storage::SerpSnapshot& latest,
                                           std::string_view phrase);

// Sets `unsure` on every history point whose day had an unconfirmed rank jump.
void mark_unsure_days(std::vector<RankPoint>& history,
                      std::span<const storage::ResultCountDay> counts);

}  // namespace vorlaquin::engine
