#include "lenient.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"

namespace vorlaquin::popularity {

std::optional<double> parse_lenient_number(std::string_view text) {
    text = trim_unicode(text);
    bool negative = false;
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    const std::string word = ascii_lower(digits);
    if (word == "inf" || word == "infinity") {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (!is_decimal_number(text)) return std::nullopt;
    // The syntax is checked; strtod gives infinity or 0 where the value is out of range.
    const std::string copy(digits);
    const double value = std::strtod(copy.c_str(), nullptr);
    return negative ? -value : value;
}

std::optional<double> lenient_number(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return parse_lenient_number(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::uint64_t saturating_u64(double value) {
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

const Json* find_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace vorlaquin::popularity
