// Calendar dates for price schedules. Both functions are pure: the caller passes the current time;
// neither reads the clock nor the machine's time zone.
#pragma once

#include <chrono>

namespace vorlaquin::rules {

// The calendar date of an instant in United States Pacific time (UTC-8, or UTC-7 from the second
// Sunday of March to the first Sunday of November, switching at 02:00 local time). The rule in
// force since 2007 is fixed in code; dates before 2007 follow it too.
std::chrono::sys_days pacific_today(std::chrono::sys_time<std::chrono::nanoseconds> now);

// The first date on which a new price may start: the first date that has not yet begun anywhere on
// Earth (the day after the date in UTC+14).
std::chrono::sys_days earliest_price_start_date(
    std::chrono::sys_time<std::chrono::nanoseconds> now);

}  // namespace vorlaquin::rules
