#include <gtest/gtest.h>

#include "vorlaquin/ai/redact.hpp"

namespace vorlaquin::ai {
namespace {

TEST(Redact, RemovesSecretsAndKeepsTheirFrame) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"  \t\n ", ""},
        {"  key sk-ant-api03-abcdEFGH12  done ", "key [redacted]  done"},
        {"sk-ant-short", "sk-ant-short"},
        {"openai sk-proj_ABCDEFGHijklmnop", "openai [redacted]"},
        {"Authorization: Bearer abc.DEF_123-xyz~+/=", "Authorization: Bearer [redacted]"},
        {"authorization: bEaReR   tok12345", "authorization: bEaReR   [redacted]"},
        {"jwt eyJhbGciOiJI.eyJzdWIiOiIx.c2lnbmF0dXJl tail", "jwt [redacted] tail"},
        {R"({"apiKey": "abcd1234", "n": 1})", R"({"apiKey": "[redacted]", "n": 1})"},
        {"x-api-key: longsecretvalue", "x-api-key: [redacted]"},
        {"ACCESS_TOKEN=abcd", "ACCESS_TOKEN=[redacted]"},
        {"refresh-token='abcdef'", "refresh-token='[redacted]'"},
        {"password=abc next", "password=abc next"},
        {"secret: abcd}", "secret: [redacted]}"},
    };
    for (const Case& c : cases) EXPECT_EQ(redact(c.in, 800), c.out) << c.in;
}

TEST(Redact, CutsByCharactersAfterReplacing) {
    EXPECT_EQ(redact("abcde", 5), "abcde");
    EXPECT_EQ(redact("abcdef", 5), "abcde\u2026");
    EXPECT_EQ(redact("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9\u2026");
    // A key that begins before the cut is replaced whole; the marker counts 10 characters.
    EXPECT_EQ(redact("ab sk-ant-0123456789abcdef", 8), "ab [reda\u2026");
    // Inner white space stays; the cut result is not trimmed again.
    EXPECT_EQ(redact(" a  b    c ", 5), "a  b \u2026");
}

}  // namespace
}  // namespace vorlaquin::ai
