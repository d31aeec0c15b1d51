#include "jobs/job_time.hpp"

#include <cstdio>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/local_time.hpp"

namespace vorlaquin::engine::detail {

std::string local_hour_minute(const Engine& engine, UtcTime at) {
    const auto local = at + local_utc_offset(engine, at);
    const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::minutes>(
        local - std::chrono::floor<std::chrono::days>(local)));
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return text;
}

std::chrono::milliseconds scaled_pause(const Engine& engine, std::chrono::seconds length) {
    const std::chrono::duration<double> seconds = length;
    return std::chrono::round<std::chrono::milliseconds>(seconds * engine.throttle_pause_scale);
}

}  // namespace vorlaquin::engine::detail
