// The owner's local work on App Store custom product pages: one opaque JSON document per project,
// written back whole by its workflow (last write wins).
//
// Operations run on the connection the caller holds; failures are StorageError `Database`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// Stores the value as compact JSON text.
Status save_product_pages(Connection& conn, std::int64_t project_id, const nlohmann::json& state,
                          UtcTime now);
// The stored text, unparsed; none when the project has no document.
StorageResult<std::optional<std::string>> read_product_pages(Connection& conn,
                                                             std::int64_t project_id);

}  // namespace vorlaquin::storage
