// The listing audit's stored state per project: its latest run (`audit_runs`), the per-country
// results (`audit_countries`), the competitors the owner removed (`audit_dismissed`) and those the
// owner added by hand (`audit_manual_competitors`). This repository starts, finishes and reads a
// run and lists or deletes the per-project rows; the audit workflow writes the rest.
//
// Operations take the connection the caller holds and open no transaction. JSON columns come back
// as compact JSON text that has been checked to parse; stored text that does not parse fails the
// read with a `Database` conversion error of that column (nothing partial is returned). A run
// started for an unknown project is a constraint `Database` error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

enum class AuditRunStatus { running, done, failed, stopped };

template <>
struct EnumText<AuditRunStatus> {
    static constexpr std::array<std::string_view, 4> words{"running", "done", "failed", "stopped"};
    static constexpr std::string_view unknown = "unknown AuditRunStatus value '{}'";
};

// A stored word other than the four reads as `failed`, never as an error.
AuditRunStatus audit_run_status_from_text(std::string_view text);

struct AuditRunRow {
    std::int64_t project_id = 0;
    std::optional<std::int64_t> job_id;
    std::string options;  // JSON
    AuditRunStatus status = AuditRunStatus::running;
    std::string phase;
    std::vector<std::string> countries;
    std::optional<std::string> summary;  // JSON, written by the audit workflow
    std::optional<std::string> error;
    UtcTime started_at;
    std::optional<UtcTime> finished_at;

    bool operator==(const AuditRunRow&) const = default;
};

struct AuditCountryRow {
    std::string country;
    UtcTime run_started_at;
    std::optional<std::string> conclusion;  // JSON
    std::optional<std::string> facts;       // JSON
    std::optional<std::string> error;
    UtcTime updated_at;

    bool operator==(const AuditCountryRow&) const = default;
};

struct AuditDismissedRow {
    std::string app_id;
    std::string name;
    std::optional<std::string> icon_url;
    UtcTime dismissed_at;

    bool operator==(const AuditDismissedRow&) const = default;
};

struct ManualCompetitorRow {
    std::string app_id;
    std::string app;  // JSON app summary, opaque here
    UtcTime added_at;

    bool operator==(const ManualCompetitorRow&) const = default;
};

inline constexpr std::string_view audit_run_columns =
    "project_id, job_id, options, status, phase, countries, summary, error, started_at, "
    "finished_at";

StorageResult<AuditRunRow> audit_run_from_row(const Row& row, int first = 0);

// Starts (or restarts over the previous run) the project's run: status running, phase start, no
// error or finish time. A previous summary stays until the workflow writes a new one.
Status start_audit_run(Connection& conn, std::int64_t project_id,
                       std::optional<std::int64_t> job_id, const nlohmann::json& options,
                       const std::vector<std::string>& countries, UtcTime started_at);
// Sets the final status, error and finish time; a project without a run changes nothing.
Status finish_audit_run(Connection& conn, std::int64_t project_id, AuditRunStatus status,
                        std::optional<std::string_view> error, UtcTime finished_at);
StorageResult<std::optional<AuditRunRow>> read_audit_run(Connection& conn, std::int64_t project_id);
// By country.
StorageResult<std::vector<AuditCountryRow>> list_audit_countries(Connection& conn,
                                                                 std::int64_t project_id);
// Newest dismissal first, then by app id.
StorageResult<std::vector<AuditDismissedRow>> list_audit_dismissed(Connection& conn,
                                                                   std::int64_t project_id);
StorageResult<bool> delete_audit_dismissal(Connection& conn, std::int64_t project_id,
                                           std::string_view app_id);
// Oldest first, then by app id.
StorageResult<std::vector<ManualCompetitorRow>> list_audit_manual_competitors(
    Connection& conn, std::int64_t project_id);
StorageResult<bool> delete_audit_manual_competitor(Connection& conn, std::int64_t project_id,
                                                   std::string_view app_id);

}  // namespace vorlaquin::storage
