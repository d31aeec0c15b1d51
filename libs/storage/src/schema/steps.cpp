// The migration list. Step N is entry N - 1 and brings a file to schema version N; steps are only
// ever appended, never reordered or edited once released.
#include "schema/steps.hpp"

#include <vector>

#include "vorlaquin/storage/db.hpp"

namespace vorlaquin::storage {

std::span<const MigrationStep> migration_steps() {
    using S = MigrationStep;
    static const std::vector<MigrationStep> steps{
        S::of_sql(schema::v1_sql),                 // 1: schema version 1
        S::of_sql(schema::v2_sql),                 // 2: market density
        S::of_sql(schema::v3_sql),                 // 3: store analytics, creative drafts
        S::of_sql(schema::v4_sql),                 // 4: app cache
        S::of_sql(schema::v5_sql),                 // 5: rivals' listing changes
        S::of_sql(schema::v6_sql),                 // 6: audit totals
        S::of_sql(schema::v7_sql),                 // 7: rating history
        S::of_sql(schema::v8_sql),                 // 8: screenshot designer
        S::of_code(schema::difficulty_v2),         // 9: difficulty on the current scale
        S::of_code(schema::difficulty_v2),         // 10: the same again
        S::of_code(schema::english_only),          // 11: English-only keywords
        S::of_sql(schema::v12_sql),                // 12: audit version 2
        S::of_sql(schema::v13_sql),                // 13: local pricing
        S::of_sql(schema::v14_sql),                // 14: keyword avoid list
        S::of_sql(schema::v15_sql),                // 15: change events
        S::of_sql(schema::v16_sql),                // 16: store reviews
        S::of_sql(schema::v17_sql),                // 17: search-term reports
        S::of_sql(schema::v18_sql),                // 18: store autocomplete
        S::of_sql(schema::v19_sql),                // 19: AI call log
        S::of_sql(schema::v20_sql),                // 20: project pairs
        S::of_sql(schema::v21_sql),                // 21: Play traffic, analytics back-fill
        S::of_sql(schema::v22_sql),                // 22: snapshot metrics covering index
        S::of_sql(schema::v23_sql),                // 23: hand-added audit competitors
        S::of_sql(schema::v24_sql),                // 24: custom product pages
        S::of_sql(schema::v25_sql),                // 25: result count, unsure flag
        S::of_sql(schema::v26_sql),                // 26: listing coverage
        S::of_sql(schema::v27_sql),                // 27: popularity floor
        S::of_sql(schema::v28_sql),                // 28: estimate provenance
        S::of_code(schema::estimate_fingerprint),  // 29: scoring fingerprint column
        S::of_sql(schema::v30_sql),                // 30: superseded popularity readings
        S::of_sql(schema::v31_sql),                // 31: next-action state
        S::of_sql(schema::v32_sql),                // 32: public reviews
        S::of_sql(schema::v33_sql),                // 33: board index with result lists, versions
    };
    return steps;
}

}  // namespace vorlaquin::storage
