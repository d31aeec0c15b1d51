#include "vorlaquin/rules/action_key.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {
namespace {

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string collapse_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (is_unicode_whitespace(c)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out.push_back(' ');
        pending_space = false;
        out.append(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace

std::string normalize_key(std::string_view text) {
    std::string collapsed = collapse_spaces(text);
    if (is_ascii(collapsed)) return ascii_lower(collapsed);
    icu::UnicodeString wide = icu::UnicodeString::fromUTF8(collapsed);
    wide.toLower(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

ActionKey action_key(std::string_view market, std::string_view subject) {
    return ActionKey{normalize_key(market), normalize_key(subject)};
}

}  // namespace vorlaquin::rules
