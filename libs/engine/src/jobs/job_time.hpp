// Times as the job system uses them. Local time is the engine's configured UTC offset when it has
// one (tests), else the system time zone's offset at that instant.
#pragma once

#include <chrono>
#include <string>

#include "vorlaquin/base/time.hpp"

namespace vorlaquin::engine {

class Engine;

namespace detail {

std::chrono::seconds local_utc_offset(const Engine& engine, UtcTime at);
// The local calendar day of an instant.
Day local_day(const Engine& engine, UtcTime at);
// The local time of day as two-digit hours and minutes, "17:30".
std::string local_hour_minute(const Engine& engine, UtcTime at);

// A pause length multiplied by the engine's pause scale, as fractional seconds kept to the
// millisecond.
std::chrono::milliseconds scaled_pause(const Engine& engine, std::chrono::seconds length);

}  // namespace detail
}  // namespace vorlaquin::engine
