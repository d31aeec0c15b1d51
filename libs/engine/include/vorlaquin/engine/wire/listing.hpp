// Listing copy in optimizer commands: a whole locale's `Listing` (the optimizer's own record) and a
// `ListingPatch` of the fields an edit sets.
//
// Both read from an object (keys in document order, a repeated key refused, snake_case keys
// skipped as unknown) or an array in declaration order. Absent and null fields alike carry no text;
// the empty string is a text. Nothing here checks lengths or which store uses a field.
#pragma once

#include <optional>
#include <string>

#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::engine {

struct ListingPatch {
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> keywords;
    std::optional<std::string> short_description;
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
    friend bool operator==(const ListingPatch&, const ListingPatch&) = default;
};

wire::Status read(const wire::Reader& r, ListingPatch& out);
// Every field, none as null.
wire::Value write(const ListingPatch& patch);

// Key matching shared with the optimizer's stored state: field number in declaration order.
std::optional<std::size_t> listing_field_index(std::string_view key);
std::optional<std::size_t> listing_patch_field_index(std::string_view key);

}  // namespace vorlaquin::engine

// The listing record belongs to the rules library; its wire overloads sit in its namespace so that
// records holding a Listing find them.
namespace vorlaquin::rules {
engine::wire::Status read(const engine::wire::Reader& r, Listing& out);
// `locale`, `title`, `subtitle`, `keywords`, `shortDescription`, `description`,
// `promotionalText`; none as null.
engine::wire::Value write(const Listing& listing);
}  // namespace vorlaquin::rules
