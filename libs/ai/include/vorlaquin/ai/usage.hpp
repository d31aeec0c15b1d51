// When a provider's usage or rate limit ends, read from its own words: a Unix time stamp after
// "reset"/"retry" (or a "|"), a relative duration ("try again in 2 hours, 30 minutes") or a clock
// time in the local time zone ("resets at 5pm"). The job system pauses AI work until then.
//
// Pure; the patterns are compiled once, on first use. Never fails: anything unreadable or
// implausible (earlier than `now`, or more than 8 days after it) gives none.
#pragma once

#include <optional>
#include <string_view>

#include "vorlaquin/base/clock.hpp"

namespace date {
class time_zone;
}

namespace vorlaquin::ai {

// Clock times are read in the computer's own time zone.
std::optional<UtcTime> parse_reset_time(std::string_view text, UtcTime now);
// The same, reading clock times in `zone`.
std::optional<UtcTime> parse_reset_time(std::string_view text, UtcTime now,
                                        const date::time_zone& zone);

}  // namespace vorlaquin::ai
