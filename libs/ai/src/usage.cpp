#include "vorlaquin/ai/usage.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include <date/tz.h>
#include <re2/re2.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

using std::chrono::seconds;

constexpr std::int64_t kEarliestUnixTime = 1577836800;  // 2020-01-01 00:00:00 UTC
constexpr seconds kLongestWait{691200};                 // 8 days

const RE2& unix_time_pattern() {
    static const RE2 re(
        R"((?i)(?:\||(?:resets_at|reset_at|resets|reset|retry_at|retry)\W{0,3})(\d{10})\b)");
    return re;
}
const RE2& relative_pattern() {
    static const RE2 re(
        R"((?i)(?:try again|retry|resets|reset|available again)\s+(?:in|after)\s+([0-9A-Za-z ,]+))");
    return re;
}
const RE2& amount_pattern() {
    static const RE2 re(
        R"((\d+)\s*(days|day|d|hours|hour|hrs|hr|h|minutes|minute|mins|min|m|seconds|second|secs|sec|s)\b)");
    return re;
}
const RE2& clock_pattern() {
    static const RE2 re(
        R"((?i)(?:try again|resets|reset|available again)(?:\s*at)?\s+(\d{1,2})(?::(\d{2}))?\s*(am|pm)?\b)");
    return re;
}

std::optional<UtcTime> within_window(std::chrono::sys_seconds candidate, UtcTime now) {
    const UtcTime at = std::chrono::time_point_cast<std::chrono::milliseconds>(candidate);
    if (at < now || at - now > kLongestWait) return std::nullopt;
    return at;
}

// Rule 1: a candidate, or none to fall through to the later rules.
std::optional<std::chrono::sys_seconds> unix_time_candidate(std::string_view text) {
    std::string digits;
    if (!RE2::PartialMatch(text, unix_time_pattern(), &digits)) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value < kEarliestUnixTime) return std::nullopt;
    return std::chrono::sys_seconds{seconds{value}};
}

// Rule 2: the summed duration in seconds, or none when nothing counts. A sum that does not fit is
// reported as the largest value, which the window rejects.
std::optional<std::uint64_t> relative_seconds(std::string_view text) {
    std::string run;
    if (!RE2::PartialMatch(text, relative_pattern(), &run)) return std::nullopt;
    const std::string lower = ascii_lower(run);
    re2::StringPiece input(lower);
    std::string number;
    std::string unit;
    std::uint64_t total = 0;
    bool overflow = false;
    while (RE2::FindAndConsume(&input, amount_pattern(), &number, &unit)) {
        std::uint64_t n = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (ec != std::errc() || end != number.data() + number.size()) continue;
        std::uint64_t per = 1;
        switch (unit.front()) {
            case 'd':
                per = 86400;
                break;
            case 'h':
                per = 3600;
                break;
            case 'm':
                per = 60;
                break;
            default:
                per = 1;
                break;
        }
        std::uint64_t part = 0;
        if (__builtin_mul_overflow(n, per, &part) || __builtin_add_overflow(total, part, &total)) {
            overflow = true;
        }
    }
    if (overflow) return std::numeric_limits<std::uint64_t>::max();
    if (total == 0) return std::nullopt;
    return total;
}

// The instant of a local date and time of day: none when the time is skipped by a
// daylight-saving change, the earlier one when it occurs twice.
std::optional<std::chrono::sys_seconds> local_instant(const date::time_zone& zone,
                                                      date::local_seconds local) {
    const date::local_info info = zone.get_info(local);
    switch (info.result) {
        case date::local_info::unique:
        case date::local_info::ambiguous:
            return std::chrono::sys_seconds{local.time_since_epoch() - info.first.offset};
        default:
            return std::nullopt;
    }
}

// Rule 3: a clock time today (or tomorrow, when today's has passed) in `zone`.
std::optional<std::chrono::sys_seconds> clock_candidate(std::string_view text, UtcTime now,
                                                        const date::time_zone& zone) {
    std::string hour_text;
    std::string minute_text;
    std::string meridiem;
    if (!RE2::PartialMatch(text, clock_pattern(), &hour_text, &minute_text, &meridiem)) {
        return std::nullopt;
    }
    int hour = std::stoi(hour_text);
    const bool has_minutes = !minute_text.empty();
    const int minute = has_minutes ? std::stoi(minute_text) : 0;
    if (!meridiem.empty()) {
        const std::string m = ascii_lower(meridiem);
        if (hour < 1 || hour > 12) return std::nullopt;
        if (m == "pm" && hour != 12) hour += 12;
        if (m == "am" && hour == 12) hour = 0;
    } else if (!has_minutes) {
        return std::nullopt;
    }
    if (hour > 23 || minute > 59) return std::nullopt;

    const auto now_seconds = std::chrono::floor<seconds>(now);
    const date::local_days today = std::chrono::floor<date::days>(zone.to_local(now_seconds));
    const auto time_of_day = std::chrono::hours{hour} + std::chrono::minutes{minute};
    auto candidate = local_instant(zone, today + time_of_day);
    if (!candidate) return std::nullopt;
    if (std::chrono::time_point_cast<std::chrono::milliseconds>(*candidate) <= now) {
        // Tomorrow at the same local time, so a daylight-saving change in between does not move
        // the hour.
        return local_instant(zone, today + date::days{1} + time_of_day);
    }
    return candidate;
}

}  // namespace

std::optional<UtcTime> parse_reset_time(std::string_view text, UtcTime now,
                                        const date::time_zone& zone) {
    if (auto stamp = unix_time_candidate(text)) return within_window(*stamp, now);
    if (auto total = relative_seconds(text)) {
        if (*total > static_cast<std::uint64_t>(kLongestWait.count())) return std::nullopt;
        return now + seconds{static_cast<std::int64_t>(*total)};
    }
    try {
        if (auto at = clock_candidate(text, now, zone)) return within_window(*at, now);
    } catch (const std::exception&) {
        // A time zone database that cannot answer reads as no clock time.
    }
    return std::nullopt;
}

std::optional<UtcTime> parse_reset_time(std::string_view text, UtcTime now) {
    const date::time_zone* zone = nullptr;
    try {
        zone = date::current_zone();
    } catch (const std::exception&) {
        try {
            zone = date::locate_zone("UTC");
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return parse_reset_time(text, now, *zone);
}

}  // namespace vorlaquin::ai
