#include "vorlaquin/netkit/store_link.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

TEST(SafeStoreLink, KeepsAllowedLinksInNormalForm) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"  https://APPS.Apple.COM/us/app/x/id12  ", "https://apps.apple.com/us/app/x/id12"},
        {"\u00a0https://play.google.com/store/apps/details?id=com.a\t",
         "https://play.google.com/store/apps/details?id=com.a"},
        {"HTTPS://apple.com/", "https://apple.com/"},
        {"https://is1-ssl.a.b.mzstatic.com/i.png", "https://is1-ssl.a.b.mzstatic.com/i.png"},
        {"https://play-lh.googleusercontent.com/abc=w240", "https://play-lh.googleusercontent.com/abc=w240"},
        {"https://www.gstatic.com/x.png", "https://www.gstatic.com/x.png"},
        {"https://apps.apple.com:443/us/app/x", "https://apps.apple.com/us/app/x"},
        {"https://apps.apple.com/us/app?x=1#reviews", "https://apps.apple.com/us/app?x=1#reviews"},
    };
    for (const auto& c : cases) {
        auto got = safe_store_link(c.in);
        ASSERT_TRUE(got) << c.in;
        EXPECT_EQ(*got, c.out) << c.in;
    }
}

TEST(SafeStoreLink, RefusesEverythingElse) {
    for (const char* in : {
             "http://apps.apple.com/us/app/x",       // not https
             "https://user@apps.apple.com/x",        // user name
             "https://user:pw@apps.apple.com/x",     // user name and password
             "https://:pw@apps.apple.com/x",         // only a password
             "https://apps.apple.com:8443/x",        // another port
             "https://17.253.144.10/x",              // an address
             "https://[2001:db8::1]/x",              // an IPv6 address
             "https://apps.apple.com./x",            // trailing dot
             "https://notapple.com/x",               // same letters, no dot in front
             "https://apple.com.evil.test/x",        // allowed name inside another host
             "https://example.test/x",               // off the list
             "data:text/html,hi",                    // another scheme
             "javascript:alert(1)",                  //
             "/us/app/x",                            // relative
             "",                                     //
             "   ",                                  //
             "not a url",                            //
         }) {
        EXPECT_FALSE(safe_store_link(in)) << in;
    }
}

TEST(IsAllowedStoreHost, MatchesDomainsAndSubDomainsOnly) {
    EXPECT_TRUE(is_allowed_store_host("apple.com"));
    EXPECT_TRUE(is_allowed_store_host("A.B.Apple.Com"));
    EXPECT_TRUE(is_allowed_store_host("lh3.googleusercontent.com"));
    EXPECT_FALSE(is_allowed_store_host("xapple.com"));
    EXPECT_FALSE(is_allowed_store_host(".com"));
    EXPECT_FALSE(is_allowed_store_host(""));
}

TEST(SanitizeAppSummary, DropsRefusedLinksAndKeepsTheRest) {
    AppSummary app;
    app.store = Store::google;
    app.id = "com.a";
    app.name = "  Name  ";
    app.developer = "Dev";
    app.icon_url = "http://play-lh.googleusercontent.com/i";
    app.store_url = "https://evil.test/x";
    app.rating_count = 7;
    app.rating = 4.5F;
    app.installs = 1000;

    AppSummary expected = app;
    expected.icon_url.reset();
    expected.store_url.reset();
    EXPECT_EQ(sanitize_app_summary(app), expected);

    app.icon_url = " https://Play-LH.googleusercontent.com/i ";
    app.store_url.reset();
    const AppSummary kept = sanitize_app_summary(app);
    EXPECT_EQ(kept.icon_url, "https://play-lh.googleusercontent.com/i");
    EXPECT_FALSE(kept.store_url);

    AppSummary bare;
    bare.id = "1";
    bare.name = "n";
    EXPECT_EQ(sanitize_app_summary(bare), bare);
}

}  // namespace
}  // namespace vorlaquin::netkit
