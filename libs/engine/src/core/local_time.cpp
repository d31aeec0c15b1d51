#include "vorlaquin/engine/local_time.hpp"

#include <date/tz.h>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {

namespace {

std::chrono::seconds offset_in(const date::time_zone& zone, UtcTime at) {
    return zone.get_info(std::chrono::floor<std::chrono::seconds>(at)).offset;
}

}  // namespace

std::chrono::seconds local_utc_offset(const Engine& engine, UtcTime at) {
    if (engine.utc_offset_override) return std::chrono::seconds{*engine.utc_offset_override};
    try {
        return offset_in(*date::current_zone(), at);
    } catch (const std::exception& e) {
        log_event(LogLevel::warn, "engine::scheduler", "system time zone unreadable; using UTC",
                  {{"error", e.what()}});
        return std::chrono::seconds{0};
    }
}

std::optional<std::chrono::seconds> zone_utc_offset(std::string_view zone, UtcTime at) {
    try {
        return offset_in(*date::locate_zone(zone), at);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Day local_day(const Engine& engine, UtcTime at) {
    return std::chrono::floor<std::chrono::days>(at + local_utc_offset(engine, at));
}

Day local_today(const Engine& engine) {
    return local_day(engine, engine.clock().now());
}

}  // namespace vorlaquin::engine
