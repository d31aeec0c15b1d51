#include "vorlaquin/engine/scheduler/fixed_hour.hpp"

#include <algorithm>
#include <tuple>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

namespace {

using std::chrono::days;
using std::chrono::seconds;

constexpr std::uint32_t kLastHour = 23;
constexpr seconds kFixedHourLeeway{21'600};   // six hours
constexpr std::int64_t kJitterSpan = 14'400;  // four hours, centred on zero
constexpr std::int64_t kJitterHalf = 7'200;

// Period of a schedule that leads to checks.
days period_of(storage::CheckSchedule schedule) {
    switch (schedule) {
        case storage::CheckSchedule::daily:
            return days{1};
        case storage::CheckSchedule::weekly:
            return days{7};
        case storage::CheckSchedule::biweekly:
            return days{14};
        case storage::CheckSchedule::monthly:
            return days{30};
        case storage::CheckSchedule::inherit:
        case storage::CheckSchedule::off:
            break;
    }
    return days{0};
}

struct AutoCheckInputs {
    storage::CheckSchedule default_schedule = storage::CheckSchedule::off;
    std::optional<std::uint8_t> hour;
    std::vector<storage::ProjectRow> projects;
};

}  // namespace

std::optional<storage::CheckSchedule> effective_schedule(
    storage::CheckSchedule own, std::optional<storage::CheckSchedule> default_schedule) {
    const storage::CheckSchedule s = own == storage::CheckSchedule::inherit
                                         ? default_schedule.value_or(storage::CheckSchedule::off)
                                         : own;
    if (s == storage::CheckSchedule::inherit || s == storage::CheckSchedule::off)
        return std::nullopt;
    return s;
}

bool due_at_fixed_hour(storage::CheckSchedule schedule, std::uint32_t hour, seconds offset,
                       UtcTime now, std::optional<UtcTime> last_checked) {
    if (!last_checked) return true;
    const seconds target = std::chrono::hours{std::min(hour, kLastHour)};
    const UtcTime local_now = now + offset;
    const auto local_midnight = std::chrono::floor<days>(local_now);
    // The most recent occurrence of the hour at or before now, in local time.
    UtcTime slot = local_midnight + target;
    if (local_now < slot) slot -= days{1};
    // Converted with the offset of now, not that of the slot's own date.
    const UtcTime threshold = slot - offset - (period_of(schedule) - days{1}) - kFixedHourLeeway;
    return std::chrono::floor<seconds>(*last_checked) < threshold;
}

std::int64_t rolling_jitter(std::int64_t last_checked_seconds, std::int64_t project_id) {
    const auto s = static_cast<std::uint64_t>(last_checked_seconds);
    std::uint64_t z = ((s << 32) | (s >> 32)) ^ static_cast<std::uint64_t>(project_id);
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z = z ^ (z >> 31);
    return static_cast<std::int64_t>(z % kJitterSpan) - kJitterHalf;
}

bool due_rolling(storage::CheckSchedule schedule, std::int64_t project_id, UtcTime now,
                 std::optional<UtcTime> last_checked) {
    if (!last_checked) return true;
    const std::int64_t whole =
        std::chrono::floor<seconds>(*last_checked).time_since_epoch().count();
    const UtcTime next =
        *last_checked + period_of(schedule) + seconds{rolling_jitter(whole, project_id)};
    return now >= next;
}

std::vector<std::int64_t> due_auto_checks(const std::vector<storage::ProjectRow>& projects,
                                          std::optional<storage::CheckSchedule> default_schedule,
                                          std::optional<std::uint32_t> hour, UtcTime now,
                                          seconds offset) {
    std::vector<const storage::ProjectRow*> due;
    for (const auto& p : projects) {
        const auto schedule = effective_schedule(p.auto_check, default_schedule);
        if (!schedule) continue;
        const bool is_due =
            hour ? due_at_fixed_hour(*schedule, *hour, offset, now, p.last_checked_at)
                 : due_rolling(*schedule, p.id, now, p.last_checked_at);
        if (is_due) due.push_back(&p);
    }
    std::sort(due.begin(), due.end(), [](const auto* a, const auto* b) {
        return std::tuple(a->last_checked_at.has_value(), a->last_checked_at, a->id) <
               std::tuple(b->last_checked_at.has_value(), b->last_checked_at, b->id);
    });
    std::vector<std::int64_t> ids;
    ids.reserve(due.size());
    for (const auto* p : due) ids.push_back(p->id);
    return ids;
}

ApiResult<std::size_t> queue_auto_checks(Engine& engine) {
    const UtcTime now = engine.clock().now();
    const seconds offset = local_utc_offset(engine, now);
    const AutoCheckInputs read = VQ_TRY(
        with_db(engine, [](storage::Connection& conn) -> storage::StorageResult<AutoCheckInputs> {
            AutoCheckInputs in;
            in.default_schedule = VQ_TRY(storage::read_auto_check_schedule(conn));
            in.hour = VQ_TRY(storage::read_auto_check_hour(conn));
            in.projects = VQ_TRY(storage::list_projects(conn));
            return in;
        }));
    std::optional<std::uint32_t> hour;
    if (read.hour) hour = *read.hour;
    std::size_t queued = 0;
    for (const std::int64_t id :
         due_auto_checks(read.projects, read.default_schedule, hour, now, offset)) {
        if (queued >= kAutoChecksPerTick) break;
        const JobTask task{tasks::Check{id, std::nullopt, false}};
        if (VQ_TRY(enqueue_job_once(engine, task, false))) ++queued;
    }
    return queued;
}

}  // namespace vorlaquin::engine
