// Time codecs shared by the database, the wire forms and the clients: Unix milliseconds, RFC 3339
// date-times and 'YYYY-MM-DD' UTC days. Pure functions; none reads the clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/clock.hpp"

namespace vorlaquin {

using Day = std::chrono::sys_days;

// Milliseconds since the Unix epoch (negative before 1970).
std::int64_t to_unix_ms(UtcTime t);
UtcTime from_unix_ms(std::int64_t ms);

// The UTC calendar day an instant falls on.
Day utc_day(UtcTime t);
// Midnight UTC at the start of a day.
UtcTime day_start(Day d);

// "%Y-%m-%d": a four-digit zero-padded year (a sign and at least four digits outside 0..9999).
std::string format_day(Day d);
// Parses "%Y-%m-%d" (an optional sign on the year; month and day of one or two digits); nothing else
// may follow. Invalid dates (2023-02-29) are refused.
std::optional<Day> parse_day(std::string_view text);

// "2024-03-05T10:00:00.123Z" (always three fraction digits).
std::string format_rfc3339_ms(UtcTime t);
// "2024-03-05T10:00:00Z" (whole seconds, the fraction dropped).
std::string format_rfc3339_seconds(UtcTime t);
// Parses an RFC 3339 date-time: 'T' or 't' or a space between date and time, an optional fraction of
// any length (kept to the millisecond, truncated), and 'Z' or a numeric offset. Refuses anything else.
std::optional<UtcTime> parse_rfc3339(std::string_view text);

}  // namespace vorlaquin
