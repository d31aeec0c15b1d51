#include "vorlaquin/engine/wire/listing.hpp"

namespace vorlaquin::engine {

using wire::field;
using wire::Presence;

namespace {

using rules::Listing;
constexpr wire::FieldSpec kListingFields[] = {
    field<&Listing::locale>("locale", Presence::required),
    field<&Listing::title>("title"),
    field<&Listing::subtitle>("subtitle"),
    field<&Listing::keywords>("keywords"),
    field<&Listing::short_description>("shortDescription"),
    field<&Listing::description>("description"),
    field<&Listing::promotional_text>("promotionalText"),
};
constexpr wire::RecordSpec kListing{"Listing", kListingFields};

constexpr wire::FieldSpec kPatchFields[] = {
    field<&ListingPatch::title>("title"),
    field<&ListingPatch::subtitle>("subtitle"),
    field<&ListingPatch::keywords>("keywords"),
    field<&ListingPatch::short_description>("shortDescription"),
    field<&ListingPatch::description>("description"),
    field<&ListingPatch::promotional_text>("promotionalText"),
};
constexpr wire::RecordSpec kPatch{"ListingPatch", kPatchFields};

}  // namespace

wire::Status read(const wire::Reader& r, ListingPatch& out) {
    return wire::read_record(r, kPatch, out);
}
wire::Value write(const ListingPatch& patch) {
    return wire::write_record(kPatch, patch);
}

std::optional<std::size_t> listing_field_index(std::string_view key) {
    return wire::field_index(kListing, key);
}
std::optional<std::size_t> listing_patch_field_index(std::string_view key) {
    return wire::field_index(kPatch, key);
}

}  // namespace vorlaquin::engine

namespace vorlaquin::rules {

engine::wire::Status read(const engine::wire::Reader& r, Listing& out) {
    return engine::wire::read_record(r, engine::kListing, out);
}
engine::wire::Value write(const Listing& listing) {
    return engine::wire::write_record(engine::kListing, listing);
}

}  // namespace vorlaquin::rules
