#include <date/tz.h>
#include <gtest/gtest.h>

#include "vorlaquin/ai/usage.hpp"

namespace vorlaquin::ai {
namespace {

using std::chrono::seconds;

UtcTime utc(std::int64_t unix_seconds) {
    return UtcTime{std::chrono::milliseconds{unix_seconds * 1000}};
}

// New York: daylight-saving time starts on 2026-03-08 at 02:00 and ends on 2026-11-01 at 02:00.
const date::time_zone& new_york() {
    return *date::locate_zone("America/New_York");
}

constexpr std::int64_t kSat1800Est = 1772924400;  // 2026-03-07 18:00 EST = 23:00 UTC

TEST(ParseResetTime, RelativeAndUnixForms) {
    const UtcTime now = utc(kSat1800Est);
    struct Case {
        const char* text;
        std::optional<std::int64_t> after;  // seconds after now; none: no result
    };
    const Case cases[] = {
        {"Try again in 2 hours, 30 minutes", 9000},
        {"retry after 45s", 45},
        {"please try again in 1 day 2h", 93600},
        {"Try again in 0 minutes", std::nullopt},
        {"try again in 3 months", std::nullopt},
        {"retry after 8 days", 691200},
        {"retry after 8 days 1s", std::nullopt},
        {"retry after 99999999999999999999999 seconds", std::nullopt},
        {"limit|1772924400", 0},
        {"resets_at: 1772928000", 3600},
        {"resets_at 1577836799; try again in 5 minutes", 300},
        {"resets 17729280000", std::nullopt},
        // A Unix time beyond the window decides alone: the later rules are not consulted.
        {"reset 1773700000, try again in 5 minutes", std::nullopt},
        {"nothing to read here", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = parse_reset_time(c.text, now, new_york());
        if (c.after) {
            EXPECT_EQ(got, now + seconds{*c.after}) << c.text;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.text;
        }
    }
}

TEST(ParseResetTime, ClockTimesInTheLocalZoneAcrossDaylightSaving) {
    struct Case {
        std::int64_t now;
        const char* text;
        std::optional<std::int64_t> at;
    };
    const Case cases[] = {
        // Read at 18:00 the day before the change: 17:00 tomorrow is 23 hours later (EDT).
        {kSat1800Est, "Your limit resets 5pm", 1773003600},
        // Read at 16:59: 17:00 today (EST).
        {kSat1800Est - 3660, "Your limit resets 5pm", 1772920800},
        {kSat1800Est, "resets at 17:30", 1773005400},
        {kSat1800Est, "resets at 12am", 1772946000},  // midnight
        {kSat1800Est, "resets at 12pm", 1772985600},  // noon tomorrow
        {kSat1800Est, "resets at 13pm", std::nullopt},
        {kSat1800Est, "resets at 17", std::nullopt},
        {kSat1800Est, "retry at 5pm", std::nullopt},  // "retry" takes no clock time
        // 02:30 on 2026-03-08 does not exist in New York.
        {1772949600, "try again at 2:30am", std::nullopt},  // read at 01:00 EST
        // 01:30 on 2026-11-01 happens twice: the first one (EDT) counts.
        {1793507400, "available again at 1:30am", 1793511000},  // read at 00:30 EDT
    };
    for (const Case& c : cases) {
        const auto got = parse_reset_time(c.text, utc(c.now), new_york());
        if (c.at) {
            EXPECT_EQ(got, utc(*c.at)) << c.text << " at " << c.now;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.text << " at " << c.now;
        }
    }
}

}  // namespace
}  // namespace vorlaquin::ai
