// Step 29: the scoring fingerprint column of serp_snapshots, added only when missing.
#include "schema/steps.hpp"

namespace vorlaquin::storage::schema {
namespace {

constexpr std::string_view has_column_sql =
    "SELECT COUNT(*) FROM pragma_table_info('serp_snapshots') WHERE name = 'est_scoring_fp'";

constexpr std::string_view add_column_sql = R"sql(-- schema::estimate_fingerprint
-- est_scoring_fp: fingerprint of the scoring inputs an estimate was computed with (the scoring
-- rules' metrics::fingerprint: the generic words and the autocomplete curves), 16 hexadecimal
-- digits. The "Older formula" check compares this fingerprint instead of the scoring bundle
-- version, which also moves for prompt-only changes; rows from before stay NULL and are compared
-- on the code version only.
-- The column is looked for before it is added, so that the step stays safe when steps are
-- renumbered on merge.
ALTER TABLE serp_snapshots ADD COLUMN est_scoring_fp TEXT
    CHECK (est_scoring_fp IS NULL OR length(est_scoring_fp) = 16);
)sql";

}  // namespace

Status estimate_fingerprint(Connection& conn) {
    const auto present = VQ_TRY(query_one(conn, has_column_sql, first_column<std::int64_t>));
    if (present != 0) return {};
    return conn.execute_batch(add_column_sql);
}

}  // namespace vorlaquin::storage::schema
