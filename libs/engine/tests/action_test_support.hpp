// Shared helpers of the wire tests: parse JSON text, read it as an Action or as any payload type,
// and report either what was read or the reader's exact message.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine::testing {

inline wire::Value parse(std::string_view text) {
    auto v = wire::parse_value(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : wire::Value();
}

// A reading failure and the message it must give.
struct ErrorCase {
    std::string_view text;
    std::string expected;
};

// The message of reading `text` as a T, or "<decoded>" when it reads.
template <class T>
std::string error_of(std::string_view text) {
    auto got = wire::decode<T>(parse(text));
    return got ? "<decoded>" : got.error().message;
}

// `text` read as a T; a failure is reported and gives T{}.
template <class T>
T decoded(std::string_view text) {
    auto got = wire::decode<T>(parse(text));
    EXPECT_TRUE(got.has_value()) << text << ": " << (got ? "" : got.error().message);
    return got ? *got : T{};
}

// The message of reading `text` as an Action, or "<read NAME>" when it reads.
inline std::string error_of(std::string_view text) {
    auto got = read_action(parse(text));
    return got ? "<read " + std::string(action_wire_name(*got)) + ">" : got.error().message;
}

inline Action read_ok(std::string_view text) {
    auto got = read_action(parse(text));
    EXPECT_TRUE(got.has_value()) << text << ": " << (got ? "" : got.error().message);
    return got ? *got : Action{};
}

template <class T>
T payload_of(std::string_view text) {
    Action a = read_ok(text);
    const T* p = std::get_if<T>(&a.value);
    EXPECT_NE(p, nullptr) << text << " read as " << action_wire_name(a);
    return p != nullptr ? *p : T{};
}

}  // namespace vorlaquin::engine::testing
