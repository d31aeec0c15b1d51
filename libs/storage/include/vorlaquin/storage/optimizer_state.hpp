// The listing optimizer's document: one opaque JSON document per project, stored with a format
// version and a revision that grows by one with every save (`optimizer_state`).
//
// Runs on the writer connection the caller holds. A save is guarded by the revision it read: a
// writer that changed the row in between wins, nothing of this save is written, and the save still
// succeeds, giving back the row as stored - the caller tells a lost race by a revision other than
// the one it expected. Failures: a constraint `Database` error for a project without a row, a
// column conversion `Database` error for stored text that does not parse, NotFound
// "optimizer state {id} not found" when a save finds no row afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// The format version every save writes.
inline constexpr std::uint32_t optimizer_state_format = 1;

struct OptimizerStateRow {
    std::int64_t project_id = 0;
    std::uint32_t schema_version = 0;
    std::uint64_t revision = 0;  // 1 after the first save
    // The document as compact JSON text, checked to parse when read; the optimizer decodes it.
    std::string state;
    UtcTime updated_at;

    bool operator==(const OptimizerStateRow&) const = default;
};

inline constexpr std::string_view optimizer_state_columns =
    "project_id, schema_version, revision, state, updated_at";

StorageResult<OptimizerStateRow> optimizer_state_from_row(const Row& row, int first = 0);

StorageResult<std::optional<OptimizerStateRow>> read_optimizer_state(Connection& conn,
                                                                     std::int64_t project_id);
// Writes revision r + 1 over the stored revision r (r = 0 without a row) and gives the row as
// stored afterwards; see the header comment for the lost race.
StorageResult<OptimizerStateRow> save_optimizer_state(Connection& conn, std::int64_t project_id,
                                                      const nlohmann::json& document, UtcTime now);
// True when a row was deleted. The next save starts again at revision 1.
StorageResult<bool> delete_optimizer_state(Connection& conn, std::int64_t project_id);

}  // namespace vorlaquin::storage
