// Audit score history: one daily audit total (0 to 100) per project, each recorded with the scale
// it was computed on. Totals are computed on the current scale only; the first current-scale total
// of a project shifts its older totals onto that scale (`rebase_audit_scores`), so the history
// line does not jump.
//
// Recording a total is the caller's sequence, in one transaction it opens: read the newest
// old-scale total, rebase by (new total - that total) when there is one, read the total before the
// day, upsert the day's total. Operations run on the connection the caller holds; failures are
// StorageError `Database`.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

// The scale every total is recorded on now (audit version 2).
inline constexpr std::int64_t current_audit_scale = 2;

struct AuditScorePoint {
    Day day;
    std::uint8_t total = 0;

    bool operator==(const AuditScorePoint&) const = default;
};

StorageResult<AuditScorePoint> audit_score_from_row(const Row& row);

// The newest total recorded on an older scale.
StorageResult<std::optional<AuditScorePoint>> read_old_scale_audit_score(Connection& conn,
                                                                         std::int64_t project_id);
// Moves every old-scale total by `delta`, clamped to 0..100, onto the current scale; rows changed.
StorageResult<std::int64_t> rebase_audit_scores(Connection& conn, std::int64_t project_id,
                                                std::int32_t delta);
// The newest current-scale total strictly before `day`.
StorageResult<std::optional<AuditScorePoint>> read_audit_score_before(Connection& conn,
                                                                      std::int64_t project_id,
                                                                      Day day);
// A second total on the same day replaces the first; rows changed.
StorageResult<std::int64_t> upsert_audit_score(Connection& conn, std::int64_t project_id, Day day,
                                               std::uint8_t total);
// The newest `limit` current-scale totals, oldest first.
StorageResult<std::vector<AuditScorePoint>> list_audit_scores(Connection& conn,
                                                              std::int64_t project_id,
                                                              std::int32_t limit);

}  // namespace vorlaquin::storage
