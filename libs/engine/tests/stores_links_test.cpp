#include <gtest/gtest.h>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/stores/app_ref.hpp"
#include "vorlaquin/engine/stores/links.hpp"

namespace vorlaquin::engine {
namespace {

using Texts = std::vector<std::string>;

TEST(FindUrls, FindsHttpLinksWithoutTheirTrailingPunctuation) {
    struct Case {
        std::string text;
        Texts want;
    } cases[] = {
        {"See https://example.com/help.", {"https://example.com/help"}},
        {"(details at http://a.test/x) and more", {"http://a.test/x"}},
        {"Really? https://a.test/faq?!. Yes", {"https://a.test/faq"}},
        {"https://a.test/p?q=1&r=2, then", {"https://a.test/p?q=1&r=2"}},
        {"<https://a.test/x>\"https://b.test/y\"'https://c.test/z'[https://d.test/w]",
         {"https://a.test/x", "https://b.test/y", "https://c.test/z", "https://d.test/w"}},
        {"HTTPS://caps.test/x ftp://f.test/x mailto:a@b.test", {}},
        {"one http://a.test two https://b.test/p:;", {"http://a.test", "https://b.test/p"}},
        {"https://", {}},
        {"no links here", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_urls(c.text), c.want) << c.text;
}

TEST(FindUrls, NextLinkContinuesAfterTheMatch) {
    const std::string text = "a https://x.test/1. b https://y.test/2";
    auto first = next_link(text, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->url, "https://x.test/1");
    auto second = next_link(text, first->end);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->url, "https://y.test/2");
    EXPECT_FALSE(next_link(text, second->end));
    EXPECT_FALSE(next_link(text, text.size() + 5));
}

TEST(LinkHost, ReducesALinkToItsComparableHost) {
    struct Case {
        std::string link;
        std::string host;
    } cases[] = {
        {"https://www.Example.com/path?q#f", "example.com"},
        {"https://www.www.example.com", "example.com"},
        {"https://WWW.Example.com/", "www.example.com"},
        {"http://example.com:8080/x", "example.com:8080"},
        {"https://user@example.com/x", "user@example.com"},
        {"example.com/path", "example.com"},
        {"example.com?x#y", "example.com"},
        {"https://", ""},
        {"https://a.test://b.test/x", "a.test"},
        {"https://Ex\xC3\x84mple.test", "ex\xC3\x84mple.test"},
    };
    for (const auto& c : cases) EXPECT_EQ(link_host(c.link), c.host) << c.link;
}

TEST(ParseAppRef, GooglePlayPackagesAndLinks) {
    struct Case {
        std::string text;
        std::string id;
        std::optional<std::string> country;
    } cases[] = {
        {" com.Ex_1.App9 ", "com.Ex_1.App9", std::nullopt},
        {"market://details?id=com.a.b", "com.a.b", std::nullopt},
        {"https://play.google.com/store/apps/details?id=com.a.b&gl=DE&hl=de", "com.a.b", "de"},
        {"https://play.google.com/store/apps/details//?id=com.a.b", "com.a.b", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = parse_app_ref(Store::google, c.text);
        ASSERT_TRUE(got) << c.text << ": " << got.error().message;
        EXPECT_EQ(*got, (AppRef{c.id, c.country})) << c.text;
    }
    for (const std::string bad :
         {"notes", "com..a", "com.a-b", "https://play.google.com/store/apps/dev?id=com.a.b",
          "https://play.google.com/store/apps/details?id=notes",
          "ftp://play.google.com/store/apps/details?id=com.a.b",
          "https://play.google.com/store/apps/details"}) {
        auto got = parse_app_ref(Store::google, bad);
        ASSERT_FALSE(got) << bad;
        EXPECT_EQ(got.error(),
                  api_error(codes::invalid_input, "not a Google Play app URL: " + bad));
    }
}

TEST(ParseAppRef, AppStoreIdsAndLinks) {
    struct Case {
        std::string text;
        std::string id;
        std::optional<std::string> country;
    } cases[] = {
        {" 00123 ", "00123", std::nullopt},
        {"https://apps.apple.com/US/app/notes/id284", "284", "us"},
        {"https://APPS.apple.com/app/notes/id284?mt=8", "284", std::nullopt},
        {"https://itunes.apple.com/de/app/id/id99", "99", "de"},
        {"https://apps.apple.com/?id=42", "42", std::nullopt},
        {"http://apps.apple.com/fr/app/x/id?id=abc&id=17", "17", "fr"},
    };
    for (const auto& c : cases) {
        auto got = parse_app_ref(Store::apple, c.text);
        ASSERT_TRUE(got) << c.text << ": " << got.error().message;
        EXPECT_EQ(*got, (AppRef{c.id, c.country})) << c.text;
    }
    struct Refusal {
        std::string text;
        std::string message;
    } refusals[] = {
        {"https://example.com/us/app/x/id1",
         "invalid input: 'https://example.com/us/app/x/id1': not an App Store link"},
        {"https://apps.apple.com/us/app/x/id?id=abc",
         "invalid input: 'https://apps.apple.com/us/app/x/id?id=abc': no app id in link"},
        {" https://apps.apple.com/us/app/x ",
         "invalid input: 'https://apps.apple.com/us/app/x': no app id in link"},
    };
    for (const auto& r : refusals) {
        auto got = parse_app_ref(Store::apple, r.text);
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error(), api_error(codes::invalid_input, r.message));
    }
    for (const std::string unparsable : {"apps.apple.com/us/app/x/id1", "", "   "}) {
        auto got = parse_app_ref(Store::apple, unparsable);
        ASSERT_FALSE(got) << unparsable;
        EXPECT_EQ(got.error().code, codes::invalid_input);
        const std::string prefix =
            "invalid input: '" + std::string(trim_unicode(unparsable)) + "': ";
        EXPECT_TRUE(got.error().message.starts_with(prefix)) << got.error().message;
        EXPECT_GT(got.error().message.size(), prefix.size());
    }
}

}  // namespace
}  // namespace vorlaquin::engine
