// A project's competitors and rivals in a market, from the newest stored search-result pages of its
// tracked phrases.
//
// `rank_competitors` ranks the apps that share the first ten results with the project's app,
// weighted by the phrases' volume, and tells which of them the app loses to; it is a pure
// computation over results the caller has read. `project_rivals` takes a project's rivals from the
// competitors' "top" rows, followed by the competitors the owner added to the audit by hand; it
// never fails (a source that cannot be read is logged and left out). Every summary given back has
// passed the store link allow-list. The database steps take the engine's lock for their own read
// only; safe to call from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/projects/competitor_row.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshot.hpp"

namespace vorlaquin::engine {

class Engine;

std::string_view competitor_relation_text(CompetitorRelation relation);

// (keyword id, country) -> that term's newest stored page.
using TermKey = std::pair<std::int64_t, std::string>;
using LatestSerps = std::map<TermKey, storage::SerpSnapshot>;
// keyword id -> whether it is a listing keyword (its phrase weighs double).
using CompetitorTermFilter = std::map<std::int64_t, bool>;

// The ranked competitors of the project's app in `country` over the terms of `filter`: "losing_to"
// rows, then "ahead_of" rows, then "top" rows (only "top" rows for a project without a store app).
// Missing data gives an empty list.
std::vector<CompetitorRow> rank_competitors(const storage::ProjectRow& project,
                                            std::string_view country,
                                            const CompetitorTermFilter& filter,
                                            const LatestSerps& results);

// Every tracked term's newest stored page of the project.
ApiResult<LatestSerps> load_latest_serps(Engine& engine, std::int64_t project_id);

// The project's hand-added audit competitors in stored order; one that does not decode is logged
// and skipped.
ApiResult<std::vector<AppSummary>> load_audit_competitors(Engine& engine,
                                                          const storage::ProjectRow& project);

// Whether `app` may be a rival: not the own app, and not by the project's own developer (names
// compared trimmed and lower-cased; an unset or blank developer excludes nothing).
bool is_rival_candidate(std::string_view own_id, const storage::ProjectRow& project,
                        const AppSummary& app);

// At most 10 rivals from the "top" rows of the market's competitors.
std::vector<AppSummary> rivals_of_market(const storage::ProjectRow& project,
                                         std::string_view own_id,
                                         const CompetitorTermFilter& filter,
                                         const LatestSerps& results, std::string_view country);

struct ProjectRivals {
    std::vector<AppSummary> rivals;  // each app id once
    std::string country;             // the market whose results gave the result-based rivals
};

// The rivals of the project in `country` (falling back to the main market when the asked one has
// no results), then its audit competitors.
ProjectRivals project_rivals(Engine& engine, const storage::ProjectRow& project,
                             std::string_view country);

}  // namespace vorlaquin::engine
