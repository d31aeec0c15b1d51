// The field that covers a tracked phrase, as stored with listing coverage rows: the first indexed
// field that holds the phrase, "combined" when its words are spread over several fields, or none.
// Indexed fields: App Store title, subtitle, keywords; Google Play title, short description
// (present and not blank). Pure functions.
#pragma once

#include <optional>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::rules {

std::optional<CoverageField> covering_field(Store store, const Listing& listing,
                                            std::string_view phrase);

// Loose coverage that the board and the optimizer mark: on the App Store, combined coverage, or a
// phrase of several words found only in the keyword field. Never on Google Play.
bool is_scattered_coverage(Store store, CoverageField field, std::string_view phrase);

}  // namespace vorlaquin::rules
