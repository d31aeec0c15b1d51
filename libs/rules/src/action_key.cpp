#include "vorlaquin/rules/action_key.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {

std::string normalize_phrase(std::string_view text) {
    return unicode_lower(collapse_unicode_whitespace(text));
}

std::string normalize_key(std::string_view text) {
    return normalize_phrase(text);
}

ActionKey action_key(std::string_view market, std::string_view subject) {
    return ActionKey{normalize_key(market), normalize_key(subject)};
}

}  // namespace vorlaquin::rules
