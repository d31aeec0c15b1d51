#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/scheduler/fixed_hour.hpp"
#include "vorlaquin/storage/jobs.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono_literals;
using storage::CheckSchedule;
using Ids = std::vector<std::int64_t>;

// 2024-03-10 00:00 UTC.
const UtcTime kMidnight = day_start(*parse_day("2024-03-10"));

UtcTime at(std::chrono::milliseconds since_midnight) {
    return kMidnight + since_midnight;
}

TEST(FixedHour, DueOnceTheSlotIsReachedUnlessCheckedSinceSixHoursBefore) {
    const std::chrono::seconds utc{0};
    const std::chrono::seconds cest{7200};
    struct Case {
        std::string name;
        CheckSchedule schedule;
        std::uint32_t hour;
        std::chrono::seconds offset;
        UtcTime now;
        std::optional<UtcTime> last;
        bool due;
    } cases[] = {
        {"daily, 08:59, checked yesterday 10:00", CheckSchedule::daily, 9, utc, at(8h + 59min),
         at(-14h), false},
        {"daily, 09:00, checked yesterday 10:00", CheckSchedule::daily, 9, utc, at(9h), at(-14h),
         true},
        {"local 09:05, checked 03:30 local", CheckSchedule::daily, 9, cest, at(7h + 5min),
         at(1h + 30min), false},
        {"local 09:05, checked 02:00 local", CheckSchedule::daily, 9, cest, at(7h + 5min), at(0h),
         true},
        {"checked exactly at the threshold", CheckSchedule::daily, 9, utc, at(10h), at(3h), false},
        {"checked just before the threshold", CheckSchedule::daily, 9, utc, at(10h), at(3h) - 1s,
         true},
        {"never checked", CheckSchedule::monthly, 9, utc, at(1h), std::nullopt, true},
        {"hour 25 is 23: 22:00 still before the slot", CheckSchedule::daily, 25, utc, at(22h),
         at(-1h), false},
        {"hour 25 is 23: 23:00 reaches it", CheckSchedule::daily, 25, utc, at(23h), at(-1h), true},
        {"weekly, 6 d 7 h before the slot", CheckSchedule::weekly, 9, utc, at(9h),
         at(9h) - (6 * 24h + 7h), true},
        {"weekly, 6 d 5 h before the slot", CheckSchedule::weekly, 9, utc, at(9h),
         at(9h) - (6 * 24h + 5h), false},
        {"biweekly, 13 d 7 h before", CheckSchedule::biweekly, 9, utc, at(9h),
         at(9h) - (13 * 24h + 7h), true},
        {"monthly, 29 d 5 h before", CheckSchedule::monthly, 9, utc, at(9h),
         at(9h) - (29 * 24h + 5h), false},
        {"local date before the UTC date", CheckSchedule::daily, 20, std::chrono::seconds{-18000},
         at(1h + 30min), at(-10h), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(due_at_fixed_hour(c.schedule, c.hour, c.offset, c.now, c.last), c.due) << c.name;
    }
}

TEST(RollingSchedule, JitterIsTheSplitMixValueWithinTwoHours) {
    EXPECT_EQ(rolling_jitter(1'700'000'000, 1), 2925);
    EXPECT_EQ(rolling_jitter(1'700'000'000, 2), 3481);
    EXPECT_EQ(rolling_jitter(0, 0), 3535);
    EXPECT_EQ(rolling_jitter(1'699'990'000, 7), -87);
    for (std::int64_t s = 1'600'000'000; s < 1'600'000'000 + 5000; s += 7) {
        const auto j = rolling_jitter(s, s % 13);
        EXPECT_GE(j, -7200);
        EXPECT_LE(j, 7199);
    }
}

TEST(RollingSchedule, DueOnePeriodPlusJitterAfterTheLastCheck) {
    const UtcTime last = from_unix_ms(1'700'000'000'250);
    const UtcTime next = last + 24h + 2925s;
    EXPECT_FALSE(due_rolling(CheckSchedule::daily, 1, next - 1ms, last));
    EXPECT_TRUE(due_rolling(CheckSchedule::daily, 1, next, last));
    EXPECT_FALSE(due_rolling(CheckSchedule::weekly, 1, next, last));
    EXPECT_TRUE(due_rolling(CheckSchedule::weekly, 1, last + 7 * 24h + 2925s, last));
    EXPECT_TRUE(due_rolling(CheckSchedule::monthly, 1, last, std::nullopt));
}

TEST(EffectiveSchedule, OwnValueElseTheDefaultForInherit) {
    using S = CheckSchedule;
    EXPECT_EQ(effective_schedule(S::daily, S::off), S::daily);
    EXPECT_EQ(effective_schedule(S::inherit, S::weekly), S::weekly);
    EXPECT_EQ(effective_schedule(S::inherit, std::nullopt), std::nullopt);
    EXPECT_EQ(effective_schedule(S::inherit, S::inherit), std::nullopt);
    EXPECT_EQ(effective_schedule(S::off, S::daily), std::nullopt);
}

TEST(LocalTime, ZoneOffsetsComeFromTheTzDatabase) {
    const UtcTime winter = day_start(*parse_day("2024-01-15"));
    const UtcTime summer = day_start(*parse_day("2024-07-15"));
    EXPECT_EQ(zone_utc_offset("Europe/Berlin", winter), std::chrono::seconds{3600});
    EXPECT_EQ(zone_utc_offset("Europe/Berlin", summer), std::chrono::seconds{7200});
    EXPECT_EQ(zone_utc_offset("America/New_York", winter), std::chrono::seconds{-18000});
    EXPECT_EQ(zone_utc_offset("Nowhere/Special", winter), std::nullopt);
}

struct AutoChecksTest : testing::EngineFixture {
    std::int64_t project(const std::string& name, CheckSchedule schedule,
                         std::optional<UtcTime> last_checked) {
        const std::int64_t id = add_project(name, std::to_string(100 + ++count_));
        db([&](storage::Connection& conn) -> storage::Status {
            storage::ProjectPatch patch;
            patch.auto_check = schedule;
            VQ_TRY(storage::update_project_row(conn, id, patch, clock_->now()));
            if (last_checked) VQ_TRY(storage::set_project_checked_at(conn, id, *last_checked));
            return {};
        });
        return id;
    }
    Ids queued_checks() {
        Ids ids;
        for (const auto& row :
             db([](storage::Connection& conn) { return storage::list_active_jobs(conn); })) {
            if (row.kind == "check" && row.project_id && !row.manual)
                ids.push_back(*row.project_id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    int count_ = 0;
};

TEST_F(AutoChecksTest, AtMostTwoNewChecksPerTickOldestFirst) {
    const UtcTime now = clock_->now();
    const auto a = project("a", CheckSchedule::daily, now - 30h);
    const auto b = project("b", CheckSchedule::daily, std::nullopt);
    const auto c = project("c", CheckSchedule::daily, now - 50h);
    const auto d = project("d", CheckSchedule::daily, now - 40h);
    const auto e = project("e", CheckSchedule::daily, std::nullopt);
    project("fresh", CheckSchedule::daily, now - 1h);

    EXPECT_EQ(*queue_auto_checks(*engine_), 2u);
    EXPECT_EQ(queued_checks(), (Ids{b, e}));
    EXPECT_EQ(*queue_auto_checks(*engine_), 2u) << "queued twins do not use up places";
    EXPECT_EQ(queued_checks(), (Ids{b, c, d, e}));
    EXPECT_EQ(*queue_auto_checks(*engine_), 1u);
    EXPECT_EQ(queued_checks(), (Ids{a, b, c, d, e}));
    EXPECT_EQ(*queue_auto_checks(*engine_), 0u);
}

TEST_F(AutoChecksTest, InheritFollowsTheDefaultScheduleOnly) {
    const auto inheriting = project("inherits", CheckSchedule::inherit, std::nullopt);
    const auto own = project("own", CheckSchedule::daily, std::nullopt);
    project("off", CheckSchedule::off, std::nullopt);
    EXPECT_EQ(*queue_auto_checks(*engine_), 1u);
    EXPECT_EQ(queued_checks(), (Ids{own}));

    db([&](storage::Connection& conn) {
        return storage::save_auto_check_schedule(conn, CheckSchedule::weekly, clock_->now());
    });
    EXPECT_EQ(*queue_auto_checks(*engine_), 1u);
    EXPECT_EQ(queued_checks(), (Ids{inheriting, own}));
}

TEST_F(AutoChecksTest, FixedHourUsesTheStoredHourInLocalTime) {
    // The fixture's engine runs at UTC; the clock reads 2023-11-14 22:13:20.
    db([&](storage::Connection& conn) {
        return storage::save_auto_check_hour(conn, std::uint8_t{22}, clock_->now());
    });
    const UtcTime slot = day_start(utc_day(clock_->now())) + 22h;
    const auto stale = project("stale", CheckSchedule::daily, slot - 6h - 1s);
    project("recent", CheckSchedule::daily, slot - 5h);
    EXPECT_EQ(*queue_auto_checks(*engine_), 1u);
    EXPECT_EQ(queued_checks(), (Ids{stale}));
    EXPECT_EQ(local_today(*engine_), utc_day(clock_->now()));
}

}  // namespace
}  // namespace vorlaquin::engine
