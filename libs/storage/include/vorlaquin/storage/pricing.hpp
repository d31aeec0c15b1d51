// Pricing plans and runs: per project, the owner's stored pricing plan and the reports of the 20
// newest price publishing runs, both opaque JSON documents (their shapes belong to pricing).
//
// Operations run on the writer connection the caller holds. Failures: `Database` for stored text
// that is not JSON (conversion failure of that column), an unknown project on insert (foreign key)
// and other SQLite failures. `insert_pricing_run` prunes after inserting, without a savepoint: when
// the prune fails its error is returned and the new run stays (more than 20 may remain until the
// next insert).
#pragma once

#include <cstdint>
#include <optional>

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

inline constexpr std::int64_t pricing_runs_kept = 20;

struct PricingRunRow {
    std::int64_t id = 0;
    // The report as compact JSON text, checked to parse when read (the JSON library stays out of
    // this header).
    std::string report;
    UtcTime created_at;

    bool operator==(const PricingRunRow&) const = default;
};

StorageResult<std::optional<nlohmann::json>> read_pricing_plan(Connection& conn,
                                                               std::int64_t project_id);
Status upsert_pricing_plan(Connection& conn, std::int64_t project_id, const nlohmann::json& plan,
                           UtcTime now);
// Gives the new run's id; afterwards only the project's 20 newest runs (by time, then id) remain.
StorageResult<std::int64_t> insert_pricing_run(Connection& conn, std::int64_t project_id,
                                               const nlohmann::json& report, UtcTime now);
StorageResult<std::optional<PricingRunRow>> read_latest_pricing_run(Connection& conn,
                                                                    std::int64_t project_id);

}  // namespace vorlaquin::storage
