// Folders group projects in the project list. This repository keeps the folder rows only; which
// project sits in which folder is stored on the project (see project_order.hpp for moves).
//
// Writes run on the writer connection the caller holds. A new folder sorts last (one past the
// largest position); positions never change afterwards and may have gaps after deletions.
// Failures: InvalidInput "folder name must not be empty" for a blank name (before any statement),
// NotFound "folder {id} not found", and `Database` for the rest (a trimmed name over 200
// characters fails the table's check constraint).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct Folder {
    std::int64_t id = 0;
    std::string name;  // trimmed
    std::int64_t position = 0;
    UtcTime created_at;
    UtcTime updated_at;

    bool operator==(const Folder&) const = default;
};

inline constexpr std::string_view folder_columns = "id, name, position, created_at, updated_at";

StorageResult<Folder> folder_from_row(const Row& row, int first = 0);

StorageResult<Folder> insert_folder(Connection& conn, std::string_view name, UtcTime now);
// Moves updated_at even when the name is unchanged.
StorageResult<Folder> rename_folder(Connection& conn, std::int64_t id, std::string_view name,
                                    UtcTime now);
// The folder's projects (and imports) stay, with no folder.
Status delete_folder(Connection& conn, std::int64_t id);
StorageResult<Folder> read_folder(Connection& conn, std::int64_t id);
// By position, then id.
StorageResult<std::vector<Folder>> list_folders(Connection& conn);

}  // namespace vorlaquin::storage
