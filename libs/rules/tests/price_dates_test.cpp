#include "vorlaquin/rules/price_dates.hpp"

#include <date/tz.h>

#include <gtest/gtest.h>

#include "vorlaquin/base/time.hpp"

namespace vorlaquin::rules {
namespace {

using namespace std::chrono;

sys_seconds at(const char* rfc3339) {
    auto t = parse_rfc3339(rfc3339);
    EXPECT_TRUE(t) << rfc3339;
    return floor<seconds>(t.value_or(UtcTime{}));
}

struct DateCase {
    const char* instant;
    const char* date;
};

TEST(PacificToday, SwitchesOffsetAtTheDaylightSavingBoundaries) {
    const DateCase cases[] = {
        // 01:59:59 PST, then 03:00:00 PDT: the same local date on both sides.
        {"2024-03-10T09:59:59Z", "2024-03-10"},
        {"2024-03-10T10:00:00Z", "2024-03-10"},
        // Just before the spring switch, midnight is still at 08:00 UTC.
        {"2024-03-10T07:59:59Z", "2024-03-09"},
        {"2024-03-10T08:00:00Z", "2024-03-10"},
        {"2024-07-01T06:59:59Z", "2024-06-30"},
        {"2024-07-01T07:00:00Z", "2024-07-01"},
        // 01:59:59 PDT, then 01:00:00 PST.
        {"2024-11-03T08:59:59Z", "2024-11-03"},
        {"2024-11-03T09:00:00Z", "2024-11-03"},
        // The day after the autumn switch, midnight is at 08:00 UTC again.
        {"2024-11-04T07:59:59Z", "2024-11-03"},
        {"2024-11-04T08:00:00Z", "2024-11-04"},
        {"2024-12-01T07:59:59Z", "2024-11-30"},
        {"2024-12-01T08:00:00Z", "2024-12-01"},
        {"2025-01-01T07:59:59Z", "2024-12-31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_day(pacific_today(at(c.instant))), c.date) << c.instant;
    }
}

TEST(PacificToday, IgnoresSubSecondPrecision) {
    const auto t = sys_time<nanoseconds>(at("2024-03-10T07:59:59Z")) + nanoseconds(999'999'999);
    EXPECT_EQ(format_day(pacific_today(t)), "2024-03-09");
    EXPECT_EQ(format_day(pacific_today(t + nanoseconds(1))), "2024-03-10");
}

// The fixed rule agrees with the time-zone database for the years the rule has been in force.
// Checked around every transition of America/Los_Angeles (where it matters) and on a coarse grid
// that meets every hour of the day in turn.
TEST(PacificToday, AgreesWithTheTimeZoneDatabase) {
    const date::time_zone* zone = nullptr;
    try {
        zone = date::locate_zone("America/Los_Angeles");
    } catch (const std::exception& e) {
        FAIL() << "time-zone database unavailable: " << e.what();
    }
    auto local_date = [&](sys_seconds t) {
        const date::local_seconds local = zone->to_local(t);
        return sys_days(floor<days>(local.time_since_epoch()));
    };

    const sys_seconds first = sys_days(year(2007) / January / 1);
    const sys_seconds last = sys_days(year(2037) / January / 1);
    int transitions = 0;
    for (sys_seconds t = first; t < last;) {
        const date::sys_info info = zone->get_info(t);
        const sys_seconds begin = info.begin;
        if (begin > first) {
            ++transitions;
            // Each side of the switch and the local midnights around it.
            for (seconds d : std::initializer_list<seconds>{
                     -hours(25), -hours(1), -seconds(1), seconds(0), seconds(1), hours(1),
                     hours(22), hours(23), hours(24), hours(25)}) {
                EXPECT_EQ(pacific_today(begin + d), local_date(begin + d))
                    << format_rfc3339_seconds(begin + d);
            }
        }
        t = info.end;
    }
    EXPECT_EQ(transitions, 60);

    // Every 7 hours and 13 minutes: every hour of the day and the minutes around midnight are met.
    for (sys_seconds t = first; t < last; t += hours(7) + minutes(13)) {
        ASSERT_EQ(pacific_today(t), local_date(t)) << format_rfc3339_seconds(t);
    }
}

TEST(EarliestPriceStartDate, IsTheDayAfterTheDateInUtcPlus14) {
    const DateCase cases[] = {
        {"2024-05-01T09:59:59Z", "2024-05-02"}, {"2024-05-01T10:00:00Z", "2024-05-03"},
        {"2024-05-01T00:00:00Z", "2024-05-02"}, {"2024-12-31T10:00:00Z", "2025-01-02"},
        {"2024-02-28T10:00:00Z", "2024-03-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_day(earliest_price_start_date(at(c.instant))), c.date) << c.instant;
    }
}

}  // namespace
}  // namespace vorlaquin::rules
