// Whether an App Store app and a Google Play app are likely the same app: their names compared
// word by word, whole and up to the first separator, and their developers without company
// suffixes. Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::rules {

// The name split at every character that is neither a letter nor a number (Unicode classes), empty
// pieces dropped, each word fully lower-cased; words keep their order.
std::vector<std::string> name_words(std::string_view name);

// The words of the name before its earliest separator (":", " - ", " – ", " — ", " | "); the whole
// name's words without one, none when the name starts with one.
std::vector<std::string> short_name_words(std::string_view name);

// The developer's name words without company suffixes ("inc", "llc", "gmbh" ...), joined with single
// spaces; none when nothing is left or there is no developer.
std::optional<std::string> developer_key(const std::optional<std::string>& developer);

// 3: the same words; 2: the same short-name words; 1: one side's short-name words (4 bytes or more
// together) all among the other's words; 0: none of these (also when either name has no words).
std::uint8_t pair_match_level(std::string_view apple_name, std::string_view google_name);

}  // namespace vorlaquin::rules
