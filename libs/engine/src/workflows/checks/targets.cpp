#include "vorlaquin/engine/checks/targets.hpp"

#include <algorithm>
#include <deque>
#include <limits>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/log_fields.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kCheckTarget = "engine::workflows::check";
constexpr std::uint32_t kLeastAllowance = 5;
constexpr std::uint32_t kMostAllowance = std::numeric_limits<std::uint32_t>::max() / 100;

std::int64_t elapsed_ms(const Engine& engine, MonoTime started) {
    const auto now = engine.clock().monotonic();
    if (now < started) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
}

}  // namespace

std::vector<CheckTarget> order_check_targets(std::vector<CheckTarget> targets,
                                             std::string_view main_country) {
    const std::string main = ascii_lower(main_country);
    std::vector<CheckTarget> ordered;
    ordered.reserve(targets.size());
    std::vector<std::pair<std::string, std::deque<CheckTarget>>> groups;
    for (auto& target : targets) {
        if (target.country == main) {
            ordered.push_back(std::move(target));
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == target.country; });
        if (it == groups.end()) {
            groups.emplace_back(target.country, std::deque<CheckTarget>{});
            it = std::prev(groups.end());
        }
        it->second.push_back(std::move(target));
    }
    for (bool took = true; took;) {
        took = false;
        for (auto& group : groups) {
            if (group.second.empty()) continue;
            ordered.push_back(std::move(group.second.front()));
            group.second.pop_front();
            took = true;
        }
    }
    return ordered;
}

std::uint32_t recheck_allowance(std::uint64_t target_count) {
    if (target_count > std::numeric_limits<std::uint32_t>::max()) return kMostAllowance;
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(target_count / 10), kLeastAllowance,
                                     kMostAllowance);
}

std::shared_ptr<RecheckBudget> new_recheck_budget(std::uint64_t target_count) {
    return std::make_shared<RecheckBudget>(recheck_allowance(target_count));
}

void write_check_log(Engine& engine, std::int64_t job_id, std::int64_t project_id, Store store,
                     const CheckTarget& target, CheckLogOutcome outcome,
                     std::optional<std::string> error, MonoTime started) {
    storage::CheckLogEntry entry;
    entry.project_id = project_id;
    if (job_id > 0) entry.job_id = job_id;
    entry.store = store;
    entry.country = target.country;
    entry.phrase = target.phrase;
    entry.outcome = outcome;
    entry.error = std::move(error);
    entry.duration_ms = elapsed_ms(engine, started);
    entry.checked_at = engine.clock().now();
    auto written = with_db(
        engine, [&](storage::Connection& conn) { return storage::insert_check_log(conn, entry); });
    if (!written) {
        log_event(LogLevel::warn, kCheckTarget, "check log write failed",
                  {{"error", written.error().message}});
    }
}

CheckLogOutcome check_log_outcome(const ApiResult<SnapshotOutcome>& result) {
    if (result) return result->reused ? CheckLogOutcome::cached : CheckLogOutcome::fetched;
    return result.error().code == codes::rate_limited ? CheckLogOutcome::rate_limited
                                                      : CheckLogOutcome::failed;
}

void report_check_run(Engine& engine, std::int64_t project_id, Store store,
                      std::uint64_t target_count, const SearchStats& totals, MonoTime started) {
    if (!log_enabled(LogLevel::info, kCheckTarget)) return;
    const std::uint32_t phrases = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(target_count, std::numeric_limits<std::uint32_t>::max()));
    const std::uint64_t requests = std::uint64_t{totals.search_requests} + totals.detail_requests;
    const std::uint64_t looked = std::uint64_t{totals.details_fetched} + totals.details_cached;
    // Ratios without a denominator are left out of the event rather than written as empty.
    std::vector<std::pair<std::string, std::string>> fields{
        {"project", std::to_string(project_id)},
        {"store", std::string(store_wire_name(store))},
        {"phrases", std::to_string(phrases)},
        {"requests", std::to_string(requests)}};
    if (phrases > 0) {
        fields.emplace_back("requests_per_pair",
                            std::to_string(static_cast<double>(requests) / phrases));
    }
    fields.emplace_back("cache_hits", std::to_string(totals.details_cached));
    if (looked > 0) {
        fields.emplace_back("hit_rate", std::to_string(static_cast<double>(totals.details_cached) /
                                                       static_cast<double>(looked)));
    }
    fields.emplace_back("wall_ms", std::to_string(elapsed_ms(engine, started)));
    log_event_fields(LogLevel::info, kCheckTarget, "check run finished", std::move(fields));
}

}  // namespace vorlaquin::engine
