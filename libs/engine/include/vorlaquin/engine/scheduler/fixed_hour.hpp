// Automatic rank checks: which projects are due for their daily, weekly, biweekly or monthly check,
// and the scheduler step that queues a `check` job for at most two of them per tick.
//
// With an hour of the day stored (`checks.auto_hour`), checks align to that local hour (fixed-hour
// mode): at the most recent occurrence of the hour a project is due unless it was checked within
// the period minus one day, plus six hours, before it. Without an hour (rolling mode) a project is
// due one period after its last check, shifted by a pseudo-random offset of up to two hours either
// way derived from the project and its last check time. Never checked: due in both modes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// At most this many new automatic check jobs per tick.
inline constexpr std::size_t kAutoChecksPerTick = 2;

// A project's own schedule, else the default one when its own is `inherit`; none unless that
// gives daily, weekly, biweekly or monthly.
std::optional<storage::CheckSchedule> effective_schedule(
    storage::CheckSchedule own, std::optional<storage::CheckSchedule> default_schedule);

// Fixed-hour mode: whether a project last checked at `last_checked` is due at `now`. The hour is
// capped at 23; `offset` is the local offset (seconds east of UTC) at `now`.
bool due_at_fixed_hour(storage::CheckSchedule schedule, std::uint32_t hour,
                       std::chrono::seconds offset, UtcTime now,
                       std::optional<UtcTime> last_checked);

// Rolling mode: the seconds (-7200 to +7199) added to a project's next check, from the project id
// and its last check time in whole Unix seconds (SplitMix64 of the seed).
std::int64_t rolling_jitter(std::int64_t last_checked_seconds, std::int64_t project_id);
// Rolling mode: due when `now` is at or after last check + period + jitter.
bool due_rolling(storage::CheckSchedule schedule, std::int64_t project_id, UtcTime now,
                 std::optional<UtcTime> last_checked);

// The ids of the due projects in queueing order: never checked first, then the oldest check,
// ties by id.
std::vector<std::int64_t> due_auto_checks(const std::vector<storage::ProjectRow>& projects,
                                          std::optional<storage::CheckSchedule> default_schedule,
                                          std::optional<std::uint32_t> hour, UtcTime now,
                                          std::chrono::seconds offset);

// The scheduler step: reads the settings and projects in one go under the database lock, then
// queues `check` (all markets, not forced, automatic) for the due projects with
// `enqueue_job_once` until two new jobs are queued; a twin does not count. Gives the number of new
// jobs. An error ends the step; jobs queued before stay queued.
ApiResult<std::size_t> queue_auto_checks(Engine& engine);

}  // namespace vorlaquin::engine
