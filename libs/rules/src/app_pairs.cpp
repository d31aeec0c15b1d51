#include "vorlaquin/rules/app_pairs.hpp"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {
namespace {

bool pair_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

constexpr std::array<std::string_view, 5> kNameSeparators = {":", " - ", " \u2013 ", " \u2014 ",
                                                             " | "};

constexpr std::array<std::string_view, 33> kCompanySuffixes = {
    "inc", "llc", "ltd",  "limited", "gmbh", "ag",   "ab",  "as",          "oy",
    "ou",  "o\u00fc", "sa", "sas",  "sarl",    "srl",  "spa", "bv",  "nv", "pty",
    "plc", "co",  "corp", "corporation", "company", "kg", "sl", "kft", "sro", "doo",
    "llp", "lp",  "pte",  "kk"};

std::size_t joined_bytes(const std::vector<std::string>& words) {
    std::size_t total = 0;
    for (const auto& w : words) total += w.size();
    return total;
}

bool all_among(const std::vector<std::string>& words, const std::vector<std::string>& pool) {
    return std::all_of(words.begin(), words.end(), [&](const std::string& w) {
        return std::find(pool.begin(), pool.end(), w) != pool.end();
    });
}

}  // namespace

std::vector<std::string> name_words(std::string_view name) {
    std::vector<std::string> words;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) words.push_back(unicode_lower(current));
        current.clear();
    };
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(name, pos);
        if (pair_word_char(c)) {
            current.append(name.substr(start, pos - start));
        } else {
            flush();
        }
    }
    flush();
    return words;
}

std::vector<std::string> short_name_words(std::string_view name) {
    std::size_t cut = name.size();
    for (auto sep : kNameSeparators) cut = std::min(cut, name.find(sep));
    return name_words(name.substr(0, cut));
}

std::optional<std::string> developer_key(const std::optional<std::string>& developer) {
    if (!developer) return std::nullopt;
    std::string key;
    for (const auto& word : name_words(*developer)) {
        if (std::find(kCompanySuffixes.begin(), kCompanySuffixes.end(), word) !=
            kCompanySuffixes.end()) {
            continue;
        }
        if (!key.empty()) key += ' ';
        key += word;
    }
    if (key.empty()) return std::nullopt;
    return key;
}

std::uint8_t pair_match_level(std::string_view apple_name, std::string_view google_name) {
    const auto a_full = name_words(apple_name);
    const auto b_full = name_words(google_name);
    if (a_full.empty() || b_full.empty()) return 0;
    if (a_full == b_full) return 3;
    const auto a_short = short_name_words(apple_name);
    const auto b_short = short_name_words(google_name);
    if (!a_short.empty() && a_short == b_short) return 2;
    if (!b_short.empty() && joined_bytes(b_short) >= 4 && all_among(b_short, a_full)) return 1;
    if (!a_short.empty() && joined_bytes(a_short) >= 4 && all_among(a_short, b_full)) return 1;
    return 0;
}

}  // namespace vorlaquin::rules
