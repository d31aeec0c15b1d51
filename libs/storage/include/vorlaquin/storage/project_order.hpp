// The user's arrangement of projects: which folder each sits in and its place there. A folder's
// order (and the order of the projects outside any folder) is by position, then id. Positions
// start at 0 but are not kept gap-free: a move renumbers only the folder it moves into, and the
// folder a project leaves keeps its gap, so readers sort and never count positions.
//
// Runs on the writer connection the caller holds. Failures: NotFound "project {id} not found"
// (nothing written), a constraint `Database` error for a folder id without a folder row, and other
// `Database` errors; any failure after the first read leaves every folder and position unchanged.
#pragma once

#include <cstdint>
#include <optional>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {

// Moves the project into `folder` (none: outside any folder), right before `before` when that is
// another project of the target folder, else last; renumbers the target folder 0, 1, 2 ... and
// moves the project's updated_at to `now` (the other projects keep theirs). Gives the moved row.
StorageResult<ProjectRow> move_project_row(Connection& conn, std::int64_t project_id,
                                           std::optional<std::int64_t> folder,
                                           std::optional<std::int64_t> before, UtcTime now);

}  // namespace vorlaquin::storage
