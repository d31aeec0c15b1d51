// Imports of outside data (the Astro app's data, keyword files): one row per import, created
// pending and closed once as done (with a JSON summary) or failed (with an error text).
//
// Operations run on the writer connection the caller holds and use no savepoint. Failures:
// InvalidInput "import path must not be empty"; NotFound "import {id} not found"; Conflict
// "import {id} is {state}" when closing an import that is already done or failed (the row stays
// as it was); `Database` for statement failures and unreadable rows (a summary that is not JSON).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct ImportRow {
    std::int64_t id = 0;
    ImportFormat format = ImportFormat::csv;
    std::string path;                       // trimmed, never empty
    std::optional<std::int64_t> folder_id;  // never written here
    ImportState state = ImportState::pending;
    std::uint32_t rows_total = 0;
    std::uint32_t rows_imported = 0;
    // The summary as compact JSON text, checked to parse when read.
    std::optional<std::string> summary;
    std::optional<std::string> error;
    UtcTime created_at;
    std::optional<UtcTime> finished_at;

    bool operator==(const ImportRow&) const = default;
};

inline constexpr std::string_view import_columns =
    "id, format, path, folder_id, state, rows_total, rows_imported, summary, error, created_at, "
    "finished_at";

StorageResult<ImportRow> import_from_row(const Row& row, int first = 0);

StorageResult<ImportRow> insert_import(Connection& conn, ImportFormat format, std::string_view path,
                                       UtcTime now);
// pending or running -> done, with the summary stored as compact JSON.
StorageResult<ImportRow> finish_import(Connection& conn, std::int64_t id,
                                       const nlohmann::json& summary, UtcTime now);
// pending or running -> failed, with the error as given.
StorageResult<ImportRow> fail_import(Connection& conn, std::int64_t id, std::string_view error,
                                     UtcTime now);
StorageResult<ImportRow> read_import(Connection& conn, std::int64_t id);
// The newest import, as a list of zero or one rows.
StorageResult<std::vector<ImportRow>> list_recent_imports(Connection& conn);

}  // namespace vorlaquin::storage
