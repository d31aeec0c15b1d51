// Checks of screenshot texts that AI answers propose: the room a locale's script needs, the
// heading checks, and the fixed texts of a slide template. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::ai {

// Whether the locale's language (before the first "-" or "_", ASCII case folded) is one of the
// scripts that need more room: ar bn gu he hi ja kn ko ml mr or pa ta te th ur zh.
bool is_complex_script_locale(std::string_view locale);

// Characters of the trimmed text other than "*" (asterisks mark highlighted words).
std::size_t visible_length(std::string_view text);

// "{label}: give exactly {expected} headings, in slide order" when the count differs, then per
// heading "{label}: heading {n} is empty" or "{label}: heading {n} is over {limit} characters"
// (limit 40 for complex scripts, else 34).
std::vector<std::string> check_slide_headings(std::string_view label, std::string_view locale,
                                              std::size_t expected,
                                              const std::vector<std::string>& headings);

// The fixed texts of a screenshot slide template.
struct SlideTemplateTexts {
    std::string quote;
    std::string author;
    std::string badge;
    std::vector<std::string> bullets;
    std::vector<std::string> chips;
    friend bool operator==(const SlideTemplateTexts&, const SlideTemplateTexts&) = default;
};

// Every text trimmed; blank bullets and chips dropped.
SlideTemplateTexts normalize_template_texts(SlideTemplateTexts texts);
// Whether a translation fits its source: the same texts present, as many bullets and chips, and
// quote ≤ 160, author ≤ 60, badge ≤ 40, bullet ≤ 60 and chip ≤ 24 characters.
bool template_texts_fit(const SlideTemplateTexts& candidate, const SlideTemplateTexts& source);
// Whether the template has no text at all.
bool template_texts_empty(const SlideTemplateTexts& texts);

}  // namespace vorlaquin::ai
