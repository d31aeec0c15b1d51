#include "jobs/job_time.hpp"

#include <cstdio>
#include <ctime>

#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine::detail {

std::chrono::seconds local_utc_offset(const Engine& engine, UtcTime at) {
    if (engine.utc_offset_override) return std::chrono::seconds(*engine.utc_offset_override);
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(at));
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::chrono::seconds(0);
    return std::chrono::seconds(local.tm_gmtoff);
}

Day local_day(const Engine& engine, UtcTime at) {
    return std::chrono::floor<std::chrono::days>(at + local_utc_offset(engine, at));
}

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
