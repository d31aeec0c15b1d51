// The title rule: renaming an app is costly, so a recommended option with a new name keeps the
// recommendation only when the new name clearly earns more searches than keeping the old one;
// otherwise it moves to the best option that keeps the name, or to none. Also the name tests the
// optimizer view shows and the phrases that may lead a title. Pure functions of the document in
// memory; callable from any thread once the generic-word set is installed.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

// The tokens of the brand part of the current name (the text before the first ":", else " - ",
// " – " or " | ") followed by the tokens of every brand term.
std::vector<std::string> brand_tokens(const OptimizerDoc& doc);

// The match tokens of a name without brand tokens, each once, in order.
std::vector<std::string> name_tokens(std::string_view text, std::span<const std::string> brand);

// True when the option's title keeps under half of the current name's words and brings a new one
// (a title made only of brand words renames; no option renames a name made only of brand words).
bool renames_app(const OptimizerDoc& doc, const ListingOption& option);

// How many more searches option `recommended` earns than the best option that keeps the name (or
// the current listing, when that is better).
double new_name_points(const OptimizerDoc& doc, std::span<const ListingOption> options,
                       std::size_t recommended);

// The options with the recommendation moved off a new name that does not earn its place (logged
// as "optimizer: a new name did not earn its place"); unchanged without a winnability model.
std::vector<ListingOption> apply_title_rule(const OptimizerDoc& doc,
                                            std::vector<ListingOption> options);

// The winnable phrases worth leading a title, those that share a word with the current name first.
std::vector<std::string> title_candidates(const OptimizerDoc& doc);

}  // namespace vorlaquin::engine
