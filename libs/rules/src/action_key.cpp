#include "vorlaquin/rules/action_key.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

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

std::string normalize_phrase(std::string_view text) {
    return unicode_lower(collapse_spaces(text));
}

std::string normalize_key(std::string_view text) {
    return normalize_phrase(text);
}

ActionKey action_key(std::string_view market, std::string_view subject) {
    return ActionKey{normalize_key(market), normalize_key(subject)};
}

}  // namespace vorlaquin::rules
