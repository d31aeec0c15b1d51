// Listing coverage of the owner's own app: for every tracked phrase in every market it is tracked
// in, whether the stored listing of that market's language holds the phrase and in which field.
// Recomputed from the stored listings whenever they may have changed (a publish written back, a
// listing read again, a rank check).
//
// Runs in the caller's thread and never fails its caller: problems are logged ("listing coverage
// not read") and the refresh is skipped. The database lock is taken twice, once for the reads and
// once for the save, never while the rows are computed.
#pragma once

#include <vector>

#include "vorlaquin/storage/listing_coverage.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

class Engine;

// What the rows are computed from: the stored listings (locale order), the terms (keyword id, then
// country), the keywords and the project's market countries (market order).
struct CoverageSources {
    std::vector<storage::StoredListing> listings;
    std::vector<storage::TermRow> terms;
    std::vector<storage::KeywordRow> keywords;
    std::vector<std::string> markets;
};

// One row per term of a visible keyword whose country is one of the markets (byte for byte), whose
// market the store knows, and whose market language has a stored listing (the first matching one);
// the field is where `covering_field` found the phrase, "combined" included.
std::vector<storage::CoverageInput> compute_listing_coverage(Store store,
                                                             const CoverageSources& sources);

// Only a project of kind `mine` with a store app id is refreshed; a project without any stored
// listing keeps its rows. The save runs all-or-nothing: a failed save keeps the previous rows.
// Flipped rows are logged as "listing coverage changed".
void refresh_listing_coverage(Engine& engine, const storage::ProjectRow& project);

}  // namespace vorlaquin::engine
