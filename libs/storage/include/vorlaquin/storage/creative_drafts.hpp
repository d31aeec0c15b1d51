// The creative draft of a project: one opaque JSON document per project (its shape belongs to the
// creative features), replaced whole on each save.
//
// Both operations run on the writer connection the caller holds. Failures: `Database` for a stored
// text that is not JSON (conversion failure of the draft column), an unknown project (foreign key)
// and other SQLite failures.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// None when the project has no draft.
StorageResult<std::optional<nlohmann::json>> read_creative_draft(Connection& conn,
                                                                 std::int64_t project_id);
// Stores the document as compact JSON, replacing the project's earlier one.
Status upsert_creative_draft(Connection& conn, std::int64_t project_id, const nlohmann::json& draft,
                             UtcTime updated_at);

}  // namespace vorlaquin::storage
