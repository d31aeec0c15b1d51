#include "vorlaquin/rules/action_key.hpp"

#include <cstdint>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/action_registry.hpp"
#include "vorlaquin/base/text_scan.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {

std::string normalize_phrase(std::string_view text) {
    return unicode_lower(collapse_unicode_whitespace(text));
}

std::string normalize_key(std::string_view text) {
    return normalize_phrase(text);
}

std::string action_fingerprint(std::string_view rule, Store store, std::string_view app_key,
                               std::string_view market, std::string_view subject) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ULL;
        }
    };
    const auto part = [&](std::string_view label, std::string_view value) {
        mix(label);
        mix(std::string_view("\xff", 1));
        mix(value);
        mix(std::string_view("\0", 1));
    };
    part("rule", normalize_key(rule));
    part("store", store_wire_name(store));
    part("app", normalize_key(app_key));
    part("market", normalize_key(market));
    part("subject", normalize_key(subject));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kHex[hash & 0xf];
        hash >>= 4;
    }
    return out;
}

ActionKey action_key(std::string_view market, std::string_view subject) {
    return ActionKey{normalize_key(market), normalize_key(subject)};
}

}  // namespace vorlaquin::rules
