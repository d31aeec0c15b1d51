// The parts of an app's title or subtitle that match a search phrase, for the window to mark.
// A word of the text is highlighted when its singular equals one of the phrase's word tokens (the
// words that the phrase matching would count); a token in a script written without spaces is
// found as a substring. Ranges are UTF-16 code unit offsets into the unfolded text, end exclusive,
// ordered by start, touching and overlapping ones merged. Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlaquin::rules {

enum class MatchField { title, subtitle };

std::string_view match_field_text(MatchField field);

struct MatchRange {
    MatchField field = MatchField::title;
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool operator==(const MatchRange&) const = default;
};

// An absent or empty text, or a phrase without tokens, gives no ranges.
std::vector<MatchRange> highlight_matches(MatchField field, std::optional<std::string_view> text,
                                          std::string_view phrase);

}  // namespace vorlaquin::rules
