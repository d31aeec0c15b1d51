// The migration list. Step N is entry N - 1 and brings a file to schema version N; steps are only
// ever appended, never reordered or edited once released.
#include "schema/steps.hpp"

#include <vector>

#include "vorlaquin/storage/db.hpp"

namespace vorlaquin::storage {

std::span<const MigrationStep> migration_steps() {
    static const std::vector<MigrationStep> steps{
        MigrationStep::of_sql(schema::v1_sql),  // 1: schema version 1
    };
    return steps;
}

}  // namespace vorlaquin::storage
