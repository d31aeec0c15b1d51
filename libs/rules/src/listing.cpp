#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::rules {
namespace {

struct FieldRow {
    std::string_view wire;
    std::uint32_t limit;
    std::string_view display;
};

// Indexed by ListingField.
constexpr std::array<FieldRow, 6> kFieldRows{{
    {"title", 30, "Title"},
    {"subtitle", 30, "Subtitle"},
    {"keywords", 100, "Keywords"},
    {"short_description", 80, "ShortDescription"},
    {"description", 4000, "Description"},
    {"promotional_text", 170, "PromotionalText"},
}};

constexpr std::string_view kCombined = "combined";

constexpr std::array<ListingField, 5> kAppleFields{
    ListingField::title, ListingField::subtitle, ListingField::keywords,
    ListingField::promotional_text, ListingField::description};
constexpr std::array<ListingField, 3> kGoogleFields{
    ListingField::title, ListingField::short_description, ListingField::description};

}  // namespace

std::string_view listing_field_wire_name(ListingField field) {
    return kFieldRows[static_cast<std::size_t>(field)].wire;
}

std::string_view listing_field_display_name(ListingField field) {
    return kFieldRows[static_cast<std::size_t>(field)].display;
}

CoverageField to_coverage_field(ListingField field) {
    return static_cast<CoverageField>(static_cast<int>(field));
}

std::optional<ListingField> as_listing_field(CoverageField field) {
    if (field == CoverageField::combined) return std::nullopt;
    return static_cast<ListingField>(static_cast<int>(field));
}

std::string_view coverage_field_wire_name(CoverageField field) {
    const auto listing = as_listing_field(field);
    return listing ? listing_field_wire_name(*listing) : kCombined;
}

std::optional<CoverageField> parse_listing_field(std::string_view text) {
    for (ListingField field : kListingFields) {
        if (listing_field_wire_name(field) == text) return to_coverage_field(field);
    }
    if (text == kCombined) return CoverageField::combined;
    return std::nullopt;
}

std::uint32_t field_limit(ListingField field) {
    return kFieldRows[static_cast<std::size_t>(field)].limit;
}

std::span<const ListingField> store_fields(Store store) {
    if (store == Store::google) return kGoogleFields;
    return kAppleFields;
}

bool store_uses_field(Store store, ListingField field) {
    for (ListingField f : store_fields(store)) {
        if (f == field) return true;
    }
    return false;
}

const std::optional<std::string>& listing_field_text(const Listing& listing, ListingField field) {
    switch (field) {
        case ListingField::title:
            return listing.title;
        case ListingField::subtitle:
            return listing.subtitle;
        case ListingField::keywords:
            return listing.keywords;
        case ListingField::short_description:
            return listing.short_description;
        case ListingField::description:
            return listing.description;
        case ListingField::promotional_text:
            return listing.promotional_text;
    }
    return listing.description;
}

std::optional<std::string>& listing_field_text(Listing& listing, ListingField field) {
    return const_cast<std::optional<std::string>&>(
        listing_field_text(static_cast<const Listing&>(listing), field));
}

}  // namespace vorlaquin::rules
