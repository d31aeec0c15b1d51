// Checks and schema pieces for structured AI answers whose content is a list of search phrases,
// and the look-up of one keyword's localized phrase in a keyword-localization answer. Phrases are
// compared in the one normal form of `rules::normalize_phrase`. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::ai {

// {"maxLength": n, "type": "string"}
nlohmann::json schema_string_max(std::uint64_t n);

// The problems of an answer's "phrases" list, in order: "phrases: empty phrase" for a blank one,
// `phrases: "x" appears more than once` for each repeat (quoting the normal form). Empty: fine.
std::vector<std::string> check_phrase_list(const std::vector<std::string>& phrases);

// One item of a keyword-localization answer.
struct LocalizeWireItem {
    std::string keyword;
    std::string country;
    std::string phrase;
    friend bool operator==(const LocalizeWireItem&, const LocalizeWireItem&) = default;
};

// The first item for `keyword` (compared in normal form) and `country` (ASCII letters compared
// without case) whose phrase is not blank; none when no item qualifies.
std::optional<LocalizeWireItem> find_localized_item(const std::vector<LocalizeWireItem>& items,
                                                    std::string_view keyword,
                                                    std::string_view country);

}  // namespace vorlaquin::ai
