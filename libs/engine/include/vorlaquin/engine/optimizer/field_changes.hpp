// The listing texts that changed between two listings of one locale, and their entry in the
// change log. Keyword fields that differ only in the order, case, spacing or repetition of their
// terms are equal, and so are other texts that differ only in white space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {

// The form two texts of `field` are compared in; none for an absent or blank text.
std::optional<std::string> comparable_field_text(rules::ListingField field,
                                                 const std::optional<std::string>& text);

// One edit per changed field in field order, with the texts trimmed (blank as absent) and the new
// listing's locale. `only_set_fields` skips the fields the new listing leaves absent or blank.
std::vector<FieldEdit> listing_text_changes(const std::optional<rules::Listing>& before,
                                            const rules::Listing& after, bool only_set_fields);

// The changes from a stored row (none: from nothing); a row read from the public page drops the
// keyword and promotional-text changes that have nothing before (that page does not show them).
std::vector<FieldEdit> changes_from_stored_listing(
    const std::optional<storage::StoredListing>& stored, const rules::Listing& after);

// One `publish` entry of the change log for the edits, on the caller's connection and
// transaction; nothing for an empty list.
storage::StorageResult<void> record_listing_changes(storage::Connection& conn,
                                                    std::int64_t project_id, Day day,
                                                    const std::optional<std::string>& version,
                                                    const std::vector<FieldEdit>& edits,
                                                    UtcTime now);

}  // namespace vorlaquin::engine
