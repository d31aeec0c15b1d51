// Before a rank check collects its phrases: every visible keyword without a phrase in one of the
// project's markets gets one from the keyword localization, keywords missing the same markets
// handed over together. English-only keywords are filled only in markets searched in English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

struct MissingPhraseGroup {
    std::vector<std::string> countries;  // market position order
    std::vector<std::int64_t> keyword_ids;  // ascending

    bool operator==(const MissingPhraseGroup&) const = default;
};

// The groups to fill, ordered by their country lists; `markets` keeps only those countries.
ApiResult<std::vector<MissingPhraseGroup>> missing_phrase_groups(
    Engine& engine, const storage::ProjectRow& project,
    const std::optional<std::vector<std::string>>& markets);

// Hands every group to the keyword localization in order; the first failure ends the loop and is
// given back (a `cancelled` one ends the check; others are logged as "could not fill missing
// phrases" and the check goes on with the phrases there are).
ApiStatus fill_missing_phrases(const JobContext& ctx, const storage::ProjectRow& project,
                               const std::optional<std::vector<std::string>>& markets);

}  // namespace vorlaquin::engine
