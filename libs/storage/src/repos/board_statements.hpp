// The board's statements, the SERP ones built once from their templates; tests read them to check
// every query plan keeps to an index.
#pragma once

#include <string>
#include <string_view>

namespace vorlaquin::storage::board {

inline constexpr const char* metrics_index = "ix_serp_snapshots_metrics";

const std::string& term_metrics_sql();
const std::string& term_history_sql();
// The readings of the project's tracked phrases, current or superseded.
const std::string& project_popularity_sql(bool current);
// Unreported rows of the project's store in any country the project tracks a term in; the phrase
// itself is matched in memory, because SQLite's NOCASE folds only ASCII letters.
inline constexpr std::string_view unreported_sql =
    "SELECT DISTINCT u.country, u.phrase FROM popularity_unreported u JOIN projects p ON p.id = ?1 "
    "AND u.store = p.store WHERE u.country IN (SELECT t.country FROM terms t JOIN keywords k ON "
    "k.id = t.keyword_id WHERE k.project_id = ?1)";

}  // namespace vorlaquin::storage::board
