// Project pairs: the App Store and the Google Play version of one app linked so that the board
// shows them as one row (`project_pairs`), and the pairs the owner declined so that suggestions
// leave them out (`project_pair_dismissed`). A pair is a grouping only; each project keeps its own
// keywords and markets, belongs to at most one pair, and deleting either project removes it.
//
// Operations take the connection the caller holds (the engine's lock keeps other writers out
// between a check and its insert). Pairs are always stored App Store project first, whatever order
// the caller gives. Failures: NotFound "project {id} not found", InvalidInput with the sentences
// below, and `Database` for the rest (a second pair reaching the insert is a constraint error).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

inline constexpr std::string_view pair_store_message =
    "link one App Store app with one Google Play app";
inline constexpr std::string_view pair_brainstorm_message = "niche ideas can't be linked";
inline constexpr std::string_view pair_kind_message =
    "link two of your apps, or two versions of the same rival";
inline constexpr std::string_view pair_taken_message =
    "one of these apps is already linked; unlink it first";

// (App Store project id, Google Play project id).
using ProjectPair = std::pair<std::int64_t, std::int64_t>;

// Both projects exist, one per store, neither a brainstorm, both of the same kind.
StorageResult<ProjectPair> validate_project_pair(Connection& conn, std::int64_t first,
                                                 std::int64_t second);
// Validates, refuses a project that is already paired, and stores the pair. A declined pair may
// still be linked by hand.
StorageResult<ProjectPair> link_projects(Connection& conn, std::int64_t first, std::int64_t second,
                                         UtcTime now);
// The other side of the project's pair, or none.
StorageResult<std::optional<std::int64_t>> paired_project(Connection& conn,
                                                          std::int64_t project_id);
// Whether a pair was removed (either side's id works).
StorageResult<bool> unlink_project(Connection& conn, std::int64_t project_id);
// Validates and remembers the declined pair; declining it again keeps the first time.
Status dismiss_project_pair(Connection& conn, std::int64_t first, std::int64_t second, UtcTime now);

}  // namespace vorlaquin::storage
