// The text fields of a store listing, their wire names, which fields each store uses and their
// character limits, and the listing record the listing rules read. Pure values and lookups.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/base/store.hpp"

namespace vorlaquin::rules {

// In this order everywhere (views, stored coverage rows, explanations).
enum class ListingField {
    title,
    subtitle,
    keywords,
    short_description,
    description,
    promotional_text
};

inline constexpr std::array<ListingField, 6> kListingFields{
    ListingField::title,       ListingField::subtitle,
    ListingField::keywords,    ListingField::short_description,
    ListingField::description, ListingField::promotional_text};

// "title", "subtitle", "keywords", "short_description", "description", "promotional_text".
std::string_view listing_field_wire_name(ListingField field);
// The name used in messages: "Title", "Subtitle", "Keywords", "ShortDescription", "Description",
// "PromotionalText".
std::string_view listing_field_display_name(ListingField field);

// The `field` of a stored coverage row: a listing field, or "combined" (coverage spread over
// several fields).
enum class CoverageField {
    title,
    subtitle,
    keywords,
    short_description,
    description,
    promotional_text,
    combined
};

CoverageField to_coverage_field(ListingField field);
// The listing field, or nullopt for combined.
std::optional<ListingField> as_listing_field(CoverageField field);
std::string_view coverage_field_wire_name(CoverageField field);
// The six wire names and "combined", exactly (case included); anything else gives nullopt.
std::optional<CoverageField> parse_listing_field(std::string_view text);

// Maximum characters (code points) per field: 30, 30, 100, 80, 4000, 170.
std::uint32_t field_limit(ListingField field);

// The fields a store uses, in the order used for sorting: App Store title, subtitle, keywords,
// promotional_text, description; Google Play title, short_description, description.
std::span<const ListingField> store_fields(Store store);
bool store_uses_field(Store store, ListingField field);

// The copy of one listing locale. An absent field is skipped by every rule; a present but empty
// field is present.
struct Listing {
    std::string locale;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> keywords;
    std::optional<std::string> short_description;
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
};

const std::optional<std::string>& listing_field_text(const Listing& listing, ListingField field);
std::optional<std::string>& listing_field_text(Listing& listing, ListingField field);

}  // namespace vorlaquin::rules
