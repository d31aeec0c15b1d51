// Times as the job system shows them; local time is the engine's (local_time.hpp).
#pragma once

#include <chrono>
#include <string>

#include "vorlaquin/base/time.hpp"

namespace vorlaquin::engine {

class Engine;

namespace detail {

// The local time of day as two-digit hours and minutes, "17:30".
std::string local_hour_minute(const Engine& engine, UtcTime at);

// A pause length multiplied by the engine's pause scale, as fractional seconds kept to the
// millisecond.
std::chrono::milliseconds scaled_pause(const Engine& engine, std::chrono::seconds length);

}  // namespace detail
}  // namespace vorlaquin::engine
