#include "vorlaquin/rules/repeated_words.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include <unicode/uchar.h>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

// Connecting words of languages the generic-word set does not cover.
constexpr std::array<std::string_view, 33> kCopyStopWords{
    "si",    "sau",  "cu",     "pe",   "la",  "din", "ili", "za",   "od",  "lub",   "oraz",
    "ja",    "tai",  "es",     "vagy", "az",  "egy", "ve",  "veya", "dan", "atau",  "di",
    "untuk", "yang", "dengan", "va",   "cua", "voi", "cho", "και",  "ή",   "eller", "ni"};

bool is_word_char(char32_t c) {
    if (c == U'\'' || c == U'\u02BC' || c == U'\u2019') return true;
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    const int8_t category = u_charType(static_cast<UChar32>(c));
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
           category == U_OTHER_NUMBER || category == U_NON_SPACING_MARK ||
           category == U_COMBINING_SPACING_MARK || category == U_ENCLOSING_MARK ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool only_digits(std::string_view word) {
    return std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_stop_word(std::string_view word) {
    return std::ranges::find(kCopyStopWords, word) != kCopyStopWords.end();
}

struct FirstOccurrence {
    std::string written;
    ListingField field;
    std::string folded;
};

}  // namespace

std::vector<CopyWord> split_copy_words(std::string_view text) {
    std::vector<CopyWord> words;
    std::size_t pos = 0;
    std::size_t segment_start = 0;
    bool in_segment = false;
    const auto finish = [&](std::size_t end) {
        const std::string_view segment = text.substr(segment_start, end - segment_start);
        auto folded = folded_words(segment);
        if (folded.size() == 1) {
            words.push_back({unicode_lower(segment), std::move(folded.front())});
        } else {
            for (auto& f : folded) words.push_back({f, f});
        }
    };
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (is_word_char(c)) {
            if (!in_segment) segment_start = start;
            in_segment = true;
        } else if (in_segment) {
            finish(start);
            in_segment = false;
        }
    }
    if (in_segment) finish(text.size());
    return words;
}

RepeatedWords find_repeated_words(const Listing& listing, std::span<const ListingField> fields,
                                  bool english) {
    RepeatedWords result;
    std::unordered_map<std::string, FirstOccurrence> first;
    std::unordered_set<std::string> reported;
    const auto generic = generic_set();
    for (ListingField field : fields) {
        const auto& text = listing_field_text(listing, field);
        if (!text) continue;
        const std::string_view trimmed = trim_unicode(*text);
        if (trimmed.empty()) continue;
        for (auto& word : split_copy_words(trimmed)) {
            if (char_count(word.folded) < 2 || only_digits(word.folded) ||
                (generic && generic->contains_token(singularize(word.folded))) ||
                is_stop_word(word.folded)) {
                continue;
            }
            std::string key = english ? singularize(word.folded) : word.folded;
            const auto it = first.find(key);
            if (it == first.end()) {
                first.emplace(std::move(key), FirstOccurrence{std::move(word.written), field,
                                                              std::move(word.folded)});
                continue;
            }
            if (!reported.insert(key).second) continue;
            if (it->second.folded == word.folded) {
                result.repeats.push_back({field, it->second.field, std::move(word.written)});
            } else {
                result.plurals.push_back(
                    {std::move(word.written), field, it->second.field, it->second.written});
            }
        }
    }
    return result;
}

}  // namespace vorlaquin::rules
