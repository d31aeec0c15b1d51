// The two app stores the product works with. Stored and sent as the words "apple" and "google";
// the order (App Store first) is the order every table and sort of the product uses.
#pragma once

#include <optional>
#include <string_view>

namespace vorlaquin {

enum class Store { apple, google };

constexpr std::string_view store_wire_name(Store store) {
    return store == Store::google ? "google" : "apple";
}

// "apple" or "google", exactly; anything else gives nullopt.
constexpr std::optional<Store> parse_store(std::string_view text) {
    if (text == "apple") return Store::apple;
    if (text == "google") return Store::google;
    return std::nullopt;
}

}  // namespace vorlaquin
