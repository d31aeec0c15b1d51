// Reading and writing payload values: the one set of value readers behind every command payload
// and nested payload type, with the error texts that senders see.
//
// Every type that travels in a payload has two overloads, found by argument-dependent lookup:
//     Status read(const Reader& r, T& out);   // fills `out` from r.value() or fails
//     Value write(const T& value);            // the JSON form the Parts give
// This header gives them for texts, booleans, integers of every width, decimals, raw JSON, enums
// with a name table (see `wire_names` below), std::optional, std::vector and std::map. Records
// and tagged records build theirs from field tables (record.hpp).
//
// Error texts follow one wording throughout, for example:
//     invalid type: integer `5`, expected a string
//     invalid value: integer `4294967296`, expected u32
//     unknown variant `x`, expected one of `a`, `b`, `c`
// A reader built with Disclosure::kinds_only (credentials, secrets) names only the JSON kind of a
// wrong value ("invalid type: string, expected a boolean") and never quotes what it found.
//
// All functions are pure and thread-safe; a failed read may leave `out` partly filled, so callers
// that hand values on use `decode`, which gives either the whole value or the error.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine::wire {

// A decoding failure: one message text, without prefix or position.
struct DecodeError {
    std::string message;
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

using Status = Result<void, DecodeError>;
template <class T>
using Decoded = Result<T, DecodeError>;

// How much of a wrong value an error text may show.
enum class Disclosure : std::uint8_t { quote_values, kinds_only };

// A position in the value being read, with the disclosure rule that holds below it.
class Reader {
  public:
    explicit Reader(const Value& value, Disclosure disclosure = Disclosure::quote_values)
        : value_(&value), disclosure_(disclosure) {}

    const Value& value() const { return *value_; }
    Disclosure disclosure() const { return disclosure_; }
    // A reader for a value nested in this one; kinds_only is inherited.
    Reader at(const Value& child) const { return Reader(child, disclosure_); }
    Reader with(Disclosure d) const { return Reader(*value_, d); }

    // What the error texts call the current value ("integer `5`", "map", or "integer" alone).
    std::string found() const;

    DecodeError invalid_type(std::string_view expected) const;
    DecodeError invalid_value(std::string_view expected) const;
    // `text` was not one of `names`.
    DecodeError unknown_variant(std::string_view text,
                                std::span<const std::string_view> names) const;

  private:
    const Value* value_;
    Disclosure disclosure_;
};

// Error texts that do not depend on a found value.
DecodeError missing_field(std::string_view name);
DecodeError duplicate_field(std::string_view name);
DecodeError invalid_length(std::size_t length, std::string_view expected);
// "N elements in sequence" ("1 element in sequence").
std::string elements_in_sequence(std::size_t count);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names);
// "floating point" number text: the shortest digits that read back exactly. From 1e-7 to below
// 1e21 written out with a decimal point (180.0, 0.0000001, 18446744073709552000.0), beyond that
// with an exponent (1e+300, 2.5e-8).
std::string fraction_text(double d);

// Reads `value` as a T, whole or not at all.
template <class T>
Decoded<T> decode(const Value& value, Disclosure disclosure = Disclosure::quote_values) {
    T out{};
    Status st = read(Reader(value, disclosure), out);
    if (!st) return unexpected(std::move(st).error());
    return out;
}

// ---- texts, booleans, numbers, raw JSON

Status read(const Reader& r, std::string& out);
Status read(const Reader& r, bool& out);
Status read(const Reader& r, double& out);
Status read(const Reader& r, float& out);
// Any JSON value, kept as it was given.
Status read(const Reader& r, Value& out);

Value write(const std::string& s);
Value write(bool b);
// Not-finite decimals are written as null.
Value write(double d);
Value write(float f);
Value write(const Value& v);

// The range checks behind every integer width; `name` is "u16", "i64" and so on.
Result<std::uint64_t, DecodeError> read_unsigned(const Reader& r, std::uint64_t max,
                                                 std::string_view name);
Result<std::int64_t, DecodeError> read_signed(const Reader& r, std::int64_t min, std::int64_t max,
                                              std::string_view name);

template <class I>
concept WireInteger = std::integral<I> && !std::same_as<I, bool>;

template <WireInteger I>
constexpr std::string_view integer_name() {
    constexpr bool s = std::is_signed_v<I>;
    switch (sizeof(I)) {
        case 1:
            return s ? "i8" : "u8";
        case 2:
            return s ? "i16" : "u16";
        case 4:
            return s ? "i32" : "u32";
        default:
            return s ? "i64" : "u64";
    }
}

template <WireInteger I>
Status read(const Reader& r, I& out) {
    constexpr auto name = integer_name<I>();
    if constexpr (std::is_signed_v<I>) {
        auto v = read_signed(r, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), name);
        if (!v) return unexpected(std::move(v).error());
        out = static_cast<I>(*v);
    } else {
        auto v = read_unsigned(r, std::numeric_limits<I>::max(), name);
        if (!v) return unexpected(std::move(v).error());
        out = static_cast<I>(*v);
    }
    return {};
}

template <WireInteger I>
Value write(I n) {
    if constexpr (std::is_signed_v<I>) {
        return Value::integer(n);
    } else {
        return Value::unsigned_int(n);
    }
}

// ---- enumerations of names
//
// An enum takes part by declaring, next to it, a function found by argument-dependent lookup that
// gives its wire names in declaration order (the enum's values must be 0, 1, 2, ...):
//     constexpr std::span<const std::string_view> wire_names(LayoutPreset) { return kNames; }
// As a field value it then reads from its name, or from a one-member object whose key is the name
// and whose value is null or {}; it never reads from its number.

template <class E>
concept WireEnum = std::is_enum_v<E> && requires(E e) {
    { wire_names(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

// Index of the variant that `r` names, by the field-value rule above.
Result<std::size_t, DecodeError> read_variant_name(const Reader& r,
                                                   std::span<const std::string_view> names);

template <WireEnum E>
Status read(const Reader& r, E& out) {
    auto index = read_variant_name(r, wire_names(E{}));
    if (!index) return unexpected(std::move(index).error());
    out = static_cast<E>(*index);
    return {};
}

// The value whose wire name is exactly `text`, or the unknown-variant error listing every name.
template <WireEnum E>
Decoded<E> parse_name(std::string_view text) {
    return decode<E>(Value::string(std::string(text)));
}

template <WireEnum E>
constexpr std::string_view wire_name(E e) {
    return wire_names(e)[static_cast<std::size_t>(e)];
}

template <WireEnum E>
Value write(E e) {
    return Value::string(std::string(wire_name(e)));
}

// ---- containers

// Declared before their definitions so that each can hold the others (an optional list, a map of
// lists): std types bring no argument-dependent lookup into this namespace.
template <class T>
Value write(const std::optional<T>& v);
template <class T>
Value write(const std::vector<T>& items);
template <class T>
Value write(const std::map<std::string, T>& map);

// null gives none; anything else is read as T.
template <class T>
Status read(const Reader& r, std::optional<T>& out) {
    if (r.value().is_null()) {
        out.reset();
        return {};
    }
    T inner{};
    Status st = read(r, inner);
    if (!st) return st;
    out = std::move(inner);
    return {};
}

template <class T>
Status read(const Reader& r, std::vector<T>& out) {
    if (!r.value().is_array()) return unexpected(r.invalid_type("a sequence"));
    out.clear();
    out.reserve(r.value().items().size());
    for (const Value& item : r.value().items()) {
        T element{};
        Status st = read(r.at(item), element);
        if (!st) return st;
        out.push_back(std::move(element));
    }
    return {};
}

// A map keyed by free text: ascending key order, and a repeated key keeps the value given last.
template <class T>
Status read(const Reader& r, std::map<std::string, T>& out) {
    if (!r.value().is_object()) return unexpected(r.invalid_type("a map"));
    out.clear();
    for (const Member& m : r.value().members()) {
        T element{};
        Status st = read(r.at(m.value), element);
        if (!st) return st;
        out.insert_or_assign(m.key, std::move(element));
    }
    return {};
}

template <class T>
Value write(const std::optional<T>& v) {
    return v ? write(*v) : Value::null();
}

template <class T>
Value write(const std::vector<T>& items) {
    Value out = Value::array();
    for (const T& item : items) out.push(write(item));
    return out;
}

template <class T>
Value write(const std::map<std::string, T>& map) {
    Value out = Value::object();
    for (const auto& [key, item] : map) out.add(key, write(item));
    return out;
}

}  // namespace vorlaquin::engine::wire
