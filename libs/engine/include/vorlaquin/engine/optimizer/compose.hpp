// The compose step's work on the engine side: each composed answer option becomes the listing of
// an optimizer option. The draft is shaped for the store; on the App Store the words of searches
// the app ranks for (top 50) that the listing dropped go to the front of the keyword field, and,
// with a winnability model, entries that serve only phrases the app cannot win make room for the
// missing words of winnable phrases, best value per character first. Pure functions of the
// document in memory; callable from any thread once the generic-word set is installed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/compose_check.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::engine {

// A chance below this makes a phrase not worth keyword room.
inline constexpr double kKeywordRoomChance = 0.1;
// Ranks up to this count as searches the app ranks for.
inline constexpr std::uint32_t kRankedWithin = 50;

// The listing one answer option's draft becomes.
rules::Listing fit_option_listing(const OptimizerDoc& doc, Store store, std::string_view locale,
                                  const ai::NameFieldTexts& draft,
                                  std::span<const std::string> avoid_phrases,
                                  std::span<const std::string> blocked_words);

// The answer options as optimizer options "opt-{n}" / "Option {n}", numbered from the document's
// `nextOption` (0 reads as 1), each fitted and measured, in answer order. The caller stores the
// next number (`nextOption` + the number of options).
std::vector<ListingOption> build_composed_options(const OptimizerDoc& doc, Store store,
                                                  std::string_view locale,
                                                  std::span<const ai::ComposeOption> options,
                                                  std::span<const std::string> avoid_phrases,
                                                  std::span<const std::string> blocked_words);

// The first text trimmed, then a blank line and the second when there is one; the second alone
// (absent stays absent) when the first is absent or blank.
std::optional<std::string> join_directions(const std::optional<std::string>& first,
                                           const std::optional<std::string>& second);

}  // namespace vorlaquin::engine
