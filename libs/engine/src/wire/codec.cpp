#include "vorlaquin/engine/wire/codec.hpp"

#include <charconv>
#include <cmath>

namespace vorlaquin::engine::wire {

namespace {

// Decimal exponents whose numbers `fraction_text` writes without an exponent (1e-7 to below 1e21).
constexpr int kFractionPlainMinExponent = -7;
constexpr int kFractionPlainMaxExponent = 20;

// A string as the error texts quote it: in double quotes, with quotes, backslashes and control
// characters escaped ("\n", "\t", "\u{1b}").
std::string debug_quoted(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    auto escape_code = [&](unsigned code) {
        out += "\\u{";
        char buf[8];
        int n = 0;
        do {
            buf[n++] = kHex[code & 0xf];
            code >>= 4;
        } while (code != 0);
        while (n > 0) out.push_back(buf[--n]);
        out.push_back('}');
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '\0':
                out += "\\0";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '"':
                out += "\\\"";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7f) {
            escape_code(c);
        } else if (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(s[i + 1]) <= 0x9f) {
            // C1 control characters, U+0080 to U+009F.
            escape_code(static_cast<unsigned char>(s[i + 1]));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
    return out;
}

std::string_view kind_word(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::null:
            return "null";
        case Value::Kind::boolean:
            return "boolean";
        case Value::Kind::unsigned_int:
        case Value::Kind::negative_int:
            return "integer";
        case Value::Kind::fraction:
            return "floating point";
        case Value::Kind::string:
            return "string";
        case Value::Kind::array:
            return "sequence";
        case Value::Kind::object:
            return "map";
    }
    return "null";
}

}  // namespace

std::string fraction_text(double d) {
    if (!std::isfinite(d)) return std::isnan(d) ? "NaN" : (d > 0 ? "inf" : "-inf");
    // The shortest digits that read back as `d`, as "[-]d[.ddd]e<exponent>".
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string_view scientific(buf, static_cast<std::size_t>(written.ptr - buf));
    const std::size_t e_at = scientific.find('e');
    const std::string_view mantissa = scientific.substr(0, e_at);
    std::string_view exponent_text = scientific.substr(e_at + 1);
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    const bool negative = mantissa.front() == '-';
    std::string digits;
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    std::string out = negative ? "-" : "";
    if (exponent < kFractionPlainMinExponent || exponent > kFractionPlainMaxExponent) {
        out = std::string(mantissa);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
    }
    return out;
}

std::string Reader::found() const {
    const Value& v = *value_;
    const std::string_view kind = kind_word(v);
    if (disclosure_ == Disclosure::kinds_only) return std::string(kind);
    switch (v.kind()) {
        case Value::Kind::boolean:
            return v.as_bool() ? "boolean `true`" : "boolean `false`";
        case Value::Kind::unsigned_int:
            return "integer `" + std::to_string(v.as_unsigned()) + "`";
        case Value::Kind::negative_int:
            return "integer `" + std::to_string(v.as_negative()) + "`";
        case Value::Kind::fraction:
            return "floating point `" + fraction_text(v.as_fraction()) + "`";
        case Value::Kind::string:
            return "string " + debug_quoted(v.as_string());
        default:
            return std::string(kind);
    }
}

DecodeError Reader::invalid_type(std::string_view expected) const {
    return {"invalid type: " + found() + ", expected " + std::string(expected)};
}

DecodeError Reader::invalid_value(std::string_view expected) const {
    return {"invalid value: " + found() + ", expected " + std::string(expected)};
}

DecodeError Reader::unknown_variant(std::string_view text,
                                    std::span<const std::string_view> names) const {
    if (disclosure_ == Disclosure::kinds_only) {
        return {"unknown variant, expected " + expected_names(names)};
    }
    return {"unknown variant `" + std::string(text) + "`, expected " + expected_names(names)};
}

DecodeError missing_field(std::string_view name) {
    return {"missing field `" + std::string(name) + "`"};
}

DecodeError duplicate_field(std::string_view name) {
    return {"duplicate field `" + std::string(name) + "`"};
}

DecodeError invalid_length(std::size_t length, std::string_view expected) {
    return {"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}

std::string elements_in_sequence(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " element in sequence" : " elements in sequence");
}

std::string expected_names(std::span<const std::string_view> names) {
    auto ticked = [](std::string_view n) {
        std::string out;
        out.reserve(n.size() + 2);
        out.push_back('`');
        out.append(n);
        out.push_back('`');
        return out;
    };
    if (names.empty()) return "no variants";
    if (names.size() == 1) return ticked(names[0]);
    if (names.size() == 2) return ticked(names[0]) + " or " + ticked(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += ticked(names[i]);
    }
    return out;
}

Status read(const Reader& r, std::string& out) {
    if (!r.value().is_string()) return unexpected(r.invalid_type("a string"));
    out = r.value().as_string();
    return {};
}

Status read(const Reader& r, bool& out) {
    if (r.value().kind() != Value::Kind::boolean) return unexpected(r.invalid_type("a boolean"));
    out = r.value().as_bool();
    return {};
}

namespace {
Result<double, DecodeError> read_number(const Reader& r, std::string_view name) {
    const Value& v = r.value();
    switch (v.kind()) {
        case Value::Kind::unsigned_int:
            return static_cast<double>(v.as_unsigned());
        case Value::Kind::negative_int:
            return static_cast<double>(v.as_negative());
        case Value::Kind::fraction:
            return v.as_fraction();
        default:
            return unexpected(r.invalid_type(name));
    }
}
}  // namespace

Status read(const Reader& r, double& out) {
    auto v = read_number(r, "f64");
    if (!v) return unexpected(std::move(v).error());
    out = *v;
    return {};
}

Status read(const Reader& r, float& out) {
    auto v = read_number(r, "f32");
    if (!v) return unexpected(std::move(v).error());
    // Converting a double beyond f32's range is undefined, so the rounding is spelt out: up to
    // half a unit past the largest float rounds down to it, anything further is an infinity.
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kOverflow = kMax + 0x1p103;
    const double d = *v;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kLargest = std::numeric_limits<float>::max();
    if (d >= kOverflow || d <= -kOverflow) {
        out = d > 0 ? kInf : -kInf;
    } else if (d > kMax || d < -kMax) {
        out = d > 0 ? kLargest : -kLargest;
    } else {
        out = static_cast<float>(d);
    }
    return {};
}

Status read(const Reader& r, Value& out) {
    out = r.value();
    return {};
}

Value write(const std::string& s) {
    return Value::string(s);
}
Value write(bool b) {
    return Value::boolean(b);
}
Value write(double d) {
    return std::isfinite(d) ? Value::fraction(d) : Value::null();
}
Value write(float f) {
    return write(static_cast<double>(f));
}
Value write(const Value& v) {
    return v;
}

Result<std::uint64_t, DecodeError> read_unsigned(const Reader& r, std::uint64_t max,
                                                 std::string_view name) {
    const Value& v = r.value();
    if (v.kind() == Value::Kind::unsigned_int) {
        if (v.as_unsigned() > max) return unexpected(r.invalid_value(name));
        return v.as_unsigned();
    }
    if (v.kind() == Value::Kind::negative_int) return unexpected(r.invalid_value(name));
    return unexpected(r.invalid_type(name));
}

Result<std::int64_t, DecodeError> read_signed(const Reader& r, std::int64_t min, std::int64_t max,
                                              std::string_view name) {
    const Value& v = r.value();
    if (v.kind() == Value::Kind::unsigned_int) {
        if (v.as_unsigned() > static_cast<std::uint64_t>(max)) {
            return unexpected(r.invalid_value(name));
        }
        return static_cast<std::int64_t>(v.as_unsigned());
    }
    if (v.kind() == Value::Kind::negative_int) {
        if (v.as_negative() < min) return unexpected(r.invalid_value(name));
        return v.as_negative();
    }
    return unexpected(r.invalid_type(name));
}

Result<std::size_t, DecodeError> read_variant_name(const Reader& r,
                                                   std::span<const std::string_view> names) {
    auto lookup = [&](const Reader& at, std::string_view text) -> Result<std::size_t, DecodeError> {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == text) return i;
        }
        return unexpected(at.unknown_variant(text, names));
    };
    const Value& v = r.value();
    if (v.is_string()) return lookup(r, v.as_string());
    if (!v.is_object()) return unexpected(r.invalid_type("string or map"));
    if (v.members().size() != 1) return unexpected(r.invalid_value("map with a single key"));
    const Member& only = v.members().front();
    auto index = lookup(r, only.key);
    if (!index) return index;
    const Value& unit = only.value;
    if (!unit.is_null() && !(unit.is_object() && unit.members().empty())) {
        return unexpected(r.at(unit).invalid_type("unit"));
    }
    return index;
}

}  // namespace vorlaquin::engine::wire
