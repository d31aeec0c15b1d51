// The board's SERP statements, built once from their templates; tests read them to check the query
// plan keeps to the covering index.
#pragma once

#include <string>

namespace vorlaquin::storage::board {

inline constexpr const char* metrics_index = "ix_serp_snapshots_metrics";

const std::string& term_metrics_sql();
const std::string& term_history_sql();

}  // namespace vorlaquin::storage::board
