#include "vorlaquin/base/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace vorlaquin {

double round_one_decimal(double value) {
    if (!std::isfinite(value)) return 0.0;
    const double rounded = std::round(value * 10.0) / 10.0;
    // Also turns -0.0 (from -0.04, or a negative zero given in) into 0.0.
    return rounded == 0.0 ? 0.0 : rounded;
}

std::int64_t round_whole(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = std::round(value);
    // 2^63 is the first double above the range; everything below it converts exactly.
    if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

double widen_float(float value) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (written.ec != std::errc()) return static_cast<double>(value);
    double out = 0.0;
    const auto read = std::from_chars(buffer, written.ptr, out);
    if (read.ec != std::errc() || read.ptr != written.ptr) return static_cast<double>(value);
    return out;
}

void append_decimal_text(std::string& out, double value) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, static_cast<std::size_t>(written.ptr - buffer));
    out.append(digits);
    if (digits.find_first_of(".eE") == std::string_view::npos &&
        digits.find_first_not_of("-0123456789") == std::string_view::npos) {
        out.append(".0");
    }
}

std::string decimal_text(double value) {
    std::string out;
    append_decimal_text(out, value);
    return out;
}

}  // namespace vorlaquin
