// The local time of the machine as the engine sees it: the `utc_offset_override` of the engine
// configuration when set (tests), else the system time zone (/etc/localtime through the tz
// database). One offset applies to a whole computation: the offset at the instant asked about.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/time.hpp"

namespace vorlaquin::engine {

class Engine;

// Seconds east of UTC at `at`. Without an override and without a usable system zone: 0 (UTC),
// after a warning.
std::chrono::seconds local_utc_offset(const Engine& engine, UtcTime at);

// The offset of a named zone of the tz database ("Europe/Berlin") at `at`; none for an unknown
// name.
std::optional<std::chrono::seconds> zone_utc_offset(std::string_view zone, UtcTime at);

// The local calendar date of an instant, and of the engine clock's current time.
Day local_day(const Engine& engine, UtcTime at);
Day local_today(const Engine& engine);

}  // namespace vorlaquin::engine
