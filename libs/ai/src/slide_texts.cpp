#include "vorlaquin/ai/slide_texts.hpp"

#include <algorithm>
#include <array>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {
namespace {

std::vector<std::string> trimmed_non_blank(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& item : items) {
        const std::string_view trimmed = trim_unicode(item);
        if (!trimmed.empty()) out.emplace_back(trimmed);
    }
    return out;
}

bool all_within(const std::vector<std::string>& items, std::size_t limit) {
    return std::all_of(items.begin(), items.end(),
                       [&](const std::string& item) { return char_count(item) <= limit; });
}

}  // namespace

bool is_complex_script_locale(std::string_view locale) {
    static constexpr std::array<std::string_view, 17> languages{
        "ar", "bn", "gu", "he", "hi", "ja", "kn", "ko", "ml",
        "mr", "or", "pa", "ta", "te", "th", "ur", "zh"};
    const std::string language = ascii_lower(locale.substr(0, locale.find_first_of("-_")));
    return std::find(languages.begin(), languages.end(), language) != languages.end();
}

std::size_t visible_length(std::string_view text) {
    text = trim_unicode(text);
    return char_count(text) - static_cast<std::size_t>(std::count(text.begin(), text.end(), '*'));
}

std::vector<std::string> check_slide_headings(std::string_view label, std::string_view locale,
                                              std::size_t expected,
                                              const std::vector<std::string>& headings) {
    std::vector<std::string> problems;
    const std::string prefix = std::string(label) + ": ";
    if (headings.size() != expected) {
        problems.push_back(prefix + "give exactly " + std::to_string(expected) +
                           " headings, in slide order");
    }
    const std::size_t limit = is_complex_script_locale(locale) ? 40 : 34;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::size_t length = visible_length(headings[i]);
        const std::string heading = prefix + "heading " + std::to_string(i + 1);
        if (length == 0) {
            problems.push_back(heading + " is empty");
        } else if (length > limit) {
            problems.push_back(heading + " is over " + std::to_string(limit) + " characters");
        }
    }
    return problems;
}

SlideTemplateTexts normalize_template_texts(SlideTemplateTexts texts) {
    texts.quote = std::string(trim_unicode(texts.quote));
    texts.author = std::string(trim_unicode(texts.author));
    texts.badge = std::string(trim_unicode(texts.badge));
    texts.bullets = trimmed_non_blank(texts.bullets);
    texts.chips = trimmed_non_blank(texts.chips);
    return texts;
}

bool template_texts_fit(const SlideTemplateTexts& candidate, const SlideTemplateTexts& source) {
    const SlideTemplateTexts c = normalize_template_texts(candidate);
    const SlideTemplateTexts s = normalize_template_texts(source);
    const auto same_presence = [](const std::string& a, const std::string& b) {
        return a.empty() == b.empty();
    };
    return same_presence(c.quote, s.quote) && same_presence(c.author, s.author) &&
           same_presence(c.badge, s.badge) && char_count(c.quote) <= 160 &&
           char_count(c.author) <= 60 && char_count(c.badge) <= 40 &&
           c.bullets.size() == s.bullets.size() && all_within(c.bullets, 60) &&
           c.chips.size() == s.chips.size() && all_within(c.chips, 24);
}

bool template_texts_empty(const SlideTemplateTexts& texts) {
    const SlideTemplateTexts n = normalize_template_texts(texts);
    return n.quote.empty() && n.author.empty() && n.badge.empty() && n.bullets.empty() &&
           n.chips.empty();
}

}  // namespace vorlaquin::ai
