#include "vorlaquin/base/local_day.hpp"

#include <ctime>

namespace vorlaquin {

Day system_local_day(UtcTime t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(t));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return utc_day(t);
    return std::chrono::sys_days{std::chrono::year{local.tm_year + 1900} /
                                 std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                                 std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace vorlaquin
