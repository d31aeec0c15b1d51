// The fingerprint of the scoring tables that a volume and difficulty estimate read: the generic
// words (folded, singular, sorted, without repeats) and the two autocomplete curves. It is stored
// beside every estimate (column `est_scoring_fp`, 16 hexadecimal digits) so that estimates made
// under other tables can be found and recomputed. The other tables, the order and repetition of the
// generic words and the sign of a zero do not change it. Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorlaquin/rules/scoring_tables.hpp"

namespace vorlaquin::rules {

std::uint64_t scoring_fingerprint(const ScoringTables& tables);

// Exactly 16 characters: hexadecimal digits in either case, or a plus sign and 15 digits. Anything
// else (a "0x" prefix, another length, another character) gives none.
std::optional<std::uint64_t> parse_scoring_fingerprint(std::string_view text);

}  // namespace vorlaquin::rules
