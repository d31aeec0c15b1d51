// The migration list's parts: one SQL text per schema step, one function per code step. Code steps
// run inside their step's transaction and may call the rules; they never commit on their own.
#pragma once

#include <string_view>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage::schema {

extern const std::string_view v1_sql;
extern const std::string_view v2_sql;
extern const std::string_view v3_sql;
extern const std::string_view v4_sql;
extern const std::string_view v5_sql;
extern const std::string_view v6_sql;
extern const std::string_view v7_sql;
extern const std::string_view v8_sql;
extern const std::string_view v12_sql;
extern const std::string_view v13_sql;
extern const std::string_view v14_sql;
extern const std::string_view v15_sql;
extern const std::string_view v16_sql;
extern const std::string_view v17_sql;
extern const std::string_view v18_sql;
extern const std::string_view v19_sql;
extern const std::string_view v20_sql;
extern const std::string_view v21_sql;
extern const std::string_view v22_sql;
extern const std::string_view v23_sql;
extern const std::string_view v24_sql;
extern const std::string_view v25_sql;
extern const std::string_view v26_sql;
extern const std::string_view v27_sql;
extern const std::string_view v28_sql;
extern const std::string_view v30_sql;
extern const std::string_view v31_sql;
extern const std::string_view v32_sql;
extern const std::string_view v33_sql;

// Steps 9 and 10: recomputes every stored SERP difficulty on the current scale. An unreadable
// snapshot is not a failure: its difficulty becomes NULL and a warning names it.
Status difficulty_v2(Connection& conn);
// Step 11: adds keywords.english_only and marks the keywords tracked exactly in their project's
// English-searching markets (when the project also has other markets).
Status english_only(Connection& conn);
// Step 29: adds serp_snapshots.est_scoring_fp unless the column is already there.
Status estimate_fingerprint(Connection& conn);

}  // namespace vorlaquin::storage::schema
