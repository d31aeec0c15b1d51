#include "vorlaquin/store-google/links.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::store_google {
namespace {

TEST(LooksLikePackageName, AcceptsDottedAsciiParts) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"com.example.app", true},
        {"Com.Ex_ample2.App3", true},
        {"com.1st._hidden", true},
        {"example", false},
        {"com.example.", false},
        {".com.example", false},
        {"com..example", false},
        {"com.exa mple", false},
        {"com.exa-mple", false},
        {"com.\u00E9xample", false},
        {"", false},
        {" com.example", false},
    };
    for (const auto& c : cases) EXPECT_EQ(looks_like_package_name(c.text), c.ok) << c.text;
}

TEST(ParsePlayLink, TakesAppLinksApart) {
    struct Case {
        std::string text;
        PlayLink link;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.example.app&gl=US&hl=en-GB",
         {"com.example.app", "us", "en-GB"}},
        {"market://details?id=com.example.app", {"com.example.app", std::nullopt, std::nullopt}},
        {"market://details/anything?id=com.x.y", {"com.x.y", std::nullopt, std::nullopt}},
        {"  https://PLAY.GOOGLE.COM/store/apps/details?id=com.x.y  ", {"com.x.y", {}, {}}},
        {"http://play.google.com/store/apps/details///?id=com.x.y", {"com.x.y", {}, {}}},
        {"https://play.google.com:443/store/apps/details?id=com.x.y#reviews", {"com.x.y", {}, {}}},
        {"https://play.google.com/store/apps/details?id=&id=com.x.y", {"com.x.y", {}, {}}},
        {"https://play.google.com/store/apps/details?id=%20com.x.y%20&hl=+", {"com.x.y", {}, {}}},
        {"https://play.google.com/store/apps/details?hl=de&id=com.x.y&gl=+DE+",
         {"com.x.y", "de", "de"}},
    };
    for (const auto& c : cases) {
        auto got = parse_play_link(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(*got, c.link) << c.text;
    }
}

TEST(ParsePlayLink, RefusesOtherTextsWithTheTextAsGiven) {
    const std::string cases[] = {
        "https://play.google.com/store/apps/details/extra?id=com.x.y",
        "https://play.google.com/store/apps/details?id=two+words",
        "https://play.google.com/store/apps/details?gl=us",
        "https://example.com/store/apps/details?id=com.x.y",
        "ftp://play.google.com/store/apps/details?id=com.x.y",
        "market://DETAILS?id=com.x.y",
        "market://search?q=com.x.y",
        "com.example.app",
        "not a url at all ",
        "",
    };
    for (const auto& text : cases) {
        auto got = parse_play_link(text);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error(), PlayStoreError::not_app_url(text));
        EXPECT_EQ(display_store_google_error(got.error()), "not a Google Play app URL: " + text);
    }
}

TEST(QueryValue, SkipsBlankValuesAndDecodesForms) {
    EXPECT_EQ(query_value("a=1&id=&id=+x.y+&id=z", "id"), "x.y");
    EXPECT_EQ(query_value("&&id&ID=a.b", "id"), std::nullopt);
    EXPECT_EQ(query_value("q=caf%C3%A9%2Bbar", "q"), "caf\u00E9+bar");
    EXPECT_EQ(query_value("q=100%", "q"), "100%");
}

}  // namespace
}  // namespace vorlaquin::store_google
