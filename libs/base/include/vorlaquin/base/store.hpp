// The two stores the system works with. Stored and sent as the words "apple" and "google"; where a
// call takes the store as a flag, false stands for the App Store and true for Google Play.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlaquin {

enum class Store : std::uint8_t { apple, google };

constexpr std::string_view store_wire_name(Store store) {
    return store == Store::google ? "google" : "apple";
}

// The store of a wire word, compared case-sensitively; any other text gives nullopt.
constexpr std::optional<Store> parse_store(std::string_view word) {
    if (word == "apple") return Store::apple;
    if (word == "google") return Store::google;
    return std::nullopt;
}

constexpr Store store_from_flag(bool google) {
    return google ? Store::google : Store::apple;
}

}  // namespace vorlaquin
