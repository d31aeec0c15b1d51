// The pieces a rank check run uses around its searches: the order of its targets, the size of its
// shared re-check budget, one check-log row per target, and the log event that closes the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

class Engine;

// One search of a run: a market (lower-case country as the project stores it) and a phrase.
struct CheckTarget {
    std::string country;
    std::string phrase;

    bool operator==(const CheckTarget&) const = default;
};

using CheckLogOutcome = storage::CheckOutcome;

// The main country's targets first (the main country lower-cased in ASCII, target countries
// compared exactly), then the other markets interleaved one target each in turn, markets in order
// of first appearance, each market's targets in input order.
std::vector<CheckTarget> order_check_targets(std::vector<CheckTarget> targets,
                                             std::string_view main_country);

// A tenth of the targets, at least 5 and at most 42,949,672.
std::uint32_t recheck_allowance(std::uint64_t target_count);
std::shared_ptr<RecheckBudget> new_recheck_budget(std::uint64_t target_count);

// One `check_log` row for a checked target; a job id of 0 or less is stored as NULL. Never fails
// towards the caller: a refused write is logged as "check log write failed".
void write_check_log(Engine& engine, std::int64_t job_id, std::int64_t project_id, Store store,
                     const CheckTarget& target, CheckLogOutcome outcome,
                     std::optional<std::string> error, MonoTime started);

// The outcome a target's snapshot call is logged with: fetched or cached on success, rate_limited
// or failed on error (with the error's message).
CheckLogOutcome check_log_outcome(const ApiResult<SnapshotOutcome>& result);

// Logs "check run finished" with the run's totals.
void report_check_run(Engine& engine, std::int64_t project_id, Store store,
                      std::uint64_t target_count, const SearchStats& totals, MonoTime started);

}  // namespace vorlaquin::engine
