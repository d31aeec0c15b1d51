#include "vorlaquin/store-google/text.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::store_google {
namespace {

TEST(CleanHtmlText, TurnsListingFragmentsIntoPlainText) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Line one<br/>Line two</p>", "Line one\nLine two"},
        {"a<br>b<br />c<BR>d", "a\nb\nc\nd"},
        {"a<BR/>b<Br>c<p>d", "abcd"},
        {"<b>New</b> &amp; improved&nbsp;", "New & improved"},
        {"Tom &amp Jerry", "Tom &amp Jerry"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#xD800;", "&#xD800;"},
        {"&#x0001F600;", "\U0001F600"},
        {"&#x00001F600;", "&#x00001F600;"},
        {"&#+66;", "B"},
        {"&&lt;", "&<"},
        {"&lt;b&gt;", "<b>"},
        {"&quot;q&quot; &apos;a&#39;", "\"q\" 'a'"},
        {"&LT;", "&LT;"},
        {"5 < 6", "5"},
        {"6 > 5", "6 > 5"},
        {"  \u00A0 spaced  <i>out</i> \n", "spaced  out"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_html_text(c.in), c.out) << c.in;
}

TEST(ParseInstalls, ReadsTheDigitsOnly) {
    struct Case {
        std::string in;
        std::optional<std::uint64_t> out;
    };
    const Case cases[] = {
        {"1,000,000+", 1'000'000},
        {"10M+", 10},
        {"1.5", 15},
        {"", std::nullopt},
        {"Unknown", std::nullopt},
        {"18446744073709551615", 18446744073709551615ULL},
        {"18446744073709551616", std::nullopt},
        {"1234567890123456789012345", std::nullopt},
        {"\u0661\u0662 3", 3},  // Arabic-Indic digits are not ASCII digits
    };
    for (const auto& c : cases) EXPECT_EQ(parse_installs(c.in), c.out) << c.in;
}

TEST(TrimAsciiLower, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(trim_ascii_lower(" \u00C9TATS-Unis "), "\u00C9tats-unis");
    EXPECT_EQ(trim_ascii_lower("\u00A0US\t"), "us");
}

TEST(IsBlockPage, TellsRefusalsFromData) {
    struct Case {
        std::string url, body;
        bool refused;
    };
    const Case cases[] = {
        {"https://www.google.com/sorry/index?continue=x", ")]}'\n[]", true},
        {"https://play/x", "  )]}'\n[[\"wrb.fr\",\"x\",\"unusual traffic\"]]", false},
        {"https://play/x", "<div class=\"g-recaptcha\"></div>AF_initDataCallback({key: 'ds:4'",
         false},
        {"https://play/x", "<html>Our systems have detected unusual traffic</html>", true},
        {"https://play/x", "<form action=\"/sorry/index\"></form>", true},
        {"https://play/x", "<div class=\"g-recaptcha\"></div>", true},
        {"https://play/x", "<html>Unusual Traffic</html>", false},
        {"https://play/x", "<html>plain page</html>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_block_page(c.url, c.body), c.refused) << c.body;
}

}  // namespace
}  // namespace vorlaquin::store_google
