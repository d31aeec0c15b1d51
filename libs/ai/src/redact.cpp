#include "vorlaquin/ai/redact.hpp"

#include <array>

#include <re2/re2.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

struct RedactRule {
    RE2 pattern;
    std::string_view replacement;
};

// Word characters here: ASCII letters, digits, "_" and "-".
const std::array<RedactRule, 5>& redact_rules() {
    static const std::array<RedactRule, 5> rules{{
        // Anthropic API keys.
        {RE2(R"(sk-ant-[A-Za-z0-9_-]{8,})"), "[redacted]"},
        // OpenAI-style secret keys.
        {RE2(R"(sk-[A-Za-z0-9_-]{16,})"), "[redacted]"},
        // Bearer tokens: the word and its spacing stay.
        {RE2(R"((?i)(bearer\s+)[A-Za-z0-9._~+/=-]{8,})"), "\\1[redacted]"},
        // JSON Web Tokens: "eyJ" is how the base64url form of `{"` begins.
        {RE2(R"(eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})"), "[redacted]"},
        // A credential written as a name and a value: the name, its quotes and the separator stay,
        // so a JSON member keeps its shape.
        {RE2(R"re((?i)((?:api[_-]?key|access[_-]?token|refresh[_-]?token|auth[_-]?token|x-api-key|secret|password)["']?\s*[:=]\s*["']?)[^\s"',}]{4,})re"),
         "\\1[redacted]"},
    }};
    return rules;
}

}  // namespace

std::string redact(std::string_view text, std::size_t max_chars) {
    std::string out(trim_unicode(text));
    for (const RedactRule& rule : redact_rules()) {
        RE2::GlobalReplace(&out, rule.pattern, rule.replacement);
    }
    if (char_count(out) > max_chars) {
        out = std::string(truncate_chars(out, max_chars)) + "\u2026";
    }
    return out;
}

}  // namespace vorlaquin::ai
