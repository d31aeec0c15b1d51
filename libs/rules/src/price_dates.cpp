#include "vorlaquin/rules/price_dates.hpp"

namespace vorlaquin::rules {

namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::sys_days;

// Both switches happen at 02:00 local time: 10:00 UTC in March (from UTC-8), 09:00 UTC in November
// (from UTC-7).
constexpr seconds kDstStartUtc = hours(10);
constexpr seconds kDstEndUtc = hours(9);
constexpr seconds kDaylightOffset = -hours(7);
constexpr seconds kStandardOffset = -hours(8);

// UTC+14 (Line Islands) is the first zone to reach a new day.
constexpr seconds kEarliestZoneOffset = hours(14);

}  // namespace

sys_days pacific_today(std::chrono::sys_time<std::chrono::nanoseconds> now) {
    const sys_days d = floor<days>(now);
    const seconds s = floor<seconds>(now - d);
    const std::chrono::year year = std::chrono::year_month_day(d).year();
    const sys_days start{year / std::chrono::March / std::chrono::Sunday[2]};
    const sys_days end{year / std::chrono::November / std::chrono::Sunday[1]};
    const bool after_start = d > start || (d == start && s >= kDstStartUtc);
    const bool before_end = d < end || (d == end && s < kDstEndUtc);
    const seconds offset = after_start && before_end ? kDaylightOffset : kStandardOffset;
    return s + offset < seconds(0) ? d - days(1) : d;
}

sys_days earliest_price_start_date(std::chrono::sys_time<std::chrono::nanoseconds> now) {
    return floor<days>(now + kEarliestZoneOffset) + days(1);
}

}  // namespace vorlaquin::rules
