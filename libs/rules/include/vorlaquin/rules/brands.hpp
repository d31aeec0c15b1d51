// Tracked terms and competitor brands in listing copy: does a field carry any of the project's
// search phrases, and does the copy name a rival app's brand. Pure apart from the generic-word
// set.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/listing_copy.hpp"

namespace vorlaquin::rules {

// The distinct terms (folded singular non-generic words, or joined tokens for scripts without
// spaces) by which a text counts as carrying one of the phrases, in first-seen order.
std::vector<std::string> tracked_terms(std::span<const std::string> phrases);
// True when the text's singular words hold one of the terms (substring for scripts without
// spaces).
bool contains_any_term(std::string_view text, std::span<const std::string> terms);

// One warning of kind competitor_brand per store field that names a real rival brand: not the
// app's own name, not only generic words, not a word the project tracks anyway.
std::vector<CopyFinding> find_competitor_brands(const CopyContext& context, const Listing& listing);

}  // namespace vorlaquin::rules
