#include "vorlaquin/rules/highlight.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {

namespace {

bool is_highlight_space(char32_t c) {
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// UTF-16 code units in the first `bytes` bytes of UTF-8 text.
std::uint32_t utf16_units_before(std::string_view text, std::size_t bytes) {
    bytes = std::min(bytes, text.size());
    std::uint32_t units = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            units += 1;
        } else if (b >= 0xF0) {
            units += 2;
        } else if (b >= 0xC0) {
            units += 1;
        }
    }
    return units;
}

}  // namespace

std::string_view match_field_text(MatchField field) {
    return field == MatchField::title ? "title" : "subtitle";
}

std::vector<MatchRange> highlight_matches(MatchField field, std::optional<std::string_view> text,
                                          std::string_view phrase) {
    if (!text || text->empty()) return {};
    std::vector<std::string> word_tokens;
    std::vector<std::u32string> asian_tokens;
    for (auto& token : phrase_tokens(phrase)) {
        if (has_asian_script(token)) {
            std::u32string chars;
            for (std::size_t pos = 0; pos < token.size();) chars.push_back(decode_utf8(token, pos));
            asian_tokens.push_back(std::move(chars));
        } else {
            word_tokens.push_back(std::move(token));
        }
    }
    if (word_tokens.empty() && asian_tokens.empty()) return {};

    const std::vector<FoldedChar> chars = fold_chars_with_spans(*text);
    const std::size_t n = chars.size();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;

    if (!word_tokens.empty()) {
        std::size_t i = 0;
        std::string word;
        while (i < n) {
            if (is_highlight_space(chars[i].ch)) {
                ++i;
                continue;
            }
            const std::size_t first = i;
            word.clear();
            while (i < n && !is_highlight_space(chars[i].ch)) append_utf8(word, chars[i++].ch);
            const std::string singular = singularize(word);
            if (std::find(word_tokens.begin(), word_tokens.end(), singular) != word_tokens.end()) {
                ranges.emplace_back(chars[first].start, chars[i - 1].end);
            }
        }
    }
    for (const auto& token : asian_tokens) {
        const std::size_t m = token.size();
        if (m == 0 || m > n) continue;
        for (std::size_t k = 0; k + m <= n; ++k) {
            bool equal = true;
            for (std::size_t j = 0; j < m && equal; ++j) equal = chars[k + j].ch == token[j];
            if (equal) ranges.emplace_back(chars[k].start, chars[k + m - 1].end);
        }
    }
    std::sort(ranges.begin(), ranges.end());

    std::vector<std::pair<std::size_t, std::size_t>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, r.second);
        } else {
            merged.push_back(r);
        }
    }
    std::vector<MatchRange> out;
    out.reserve(merged.size());
    for (const auto& [start, end] : merged) {
        out.push_back(MatchRange{field, utf16_units_before(*text, start),
                                 utf16_units_before(*text, end)});
    }
    return out;
}

}  // namespace vorlaquin::rules
