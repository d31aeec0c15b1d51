#include "vorlaquin/netkit/url.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

TEST(ParseUrl, GivesThePartsAsWritten) {
    auto web = parse_url("https://Apps.Example.test/us/app/a%20b/id12?x=1&y=2#frag");
    ASSERT_TRUE(web) << web.error();
    EXPECT_EQ(web->scheme, "https");
    EXPECT_EQ(web->host, "Apps.Example.test");
    EXPECT_EQ(web->path, "/us/app/a%20b/id12");
    EXPECT_EQ(web->query, "x=1&y=2");

    auto market = parse_url("market://details?id=com.a.b");
    ASSERT_TRUE(market) << market.error();
    EXPECT_EQ(market->scheme, "market");
    EXPECT_EQ(market->host, "details");
    EXPECT_EQ(market->query, "id=com.a.b");

    auto bare = parse_url("https://example.test");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->query, "");
    EXPECT_FALSE(bare->has_userinfo);
}

TEST(ParseUrl, NotesAUserNameOrPassword) {
    for (const char* text : {"https://user@example.test/a", "https://:secret@example.test/a",
                             "http://user:pw@127.0.0.1:8080/a"}) {
        auto got = parse_url(text);
        ASSERT_TRUE(got) << text;
        EXPECT_TRUE(got->has_userinfo) << text;
    }
}

TEST(ParseUrl, RefusesTextThatIsNoAbsoluteUrl) {
    for (const char* text : {"", "example.test/path", "no url at all"}) {
        auto got = parse_url(text);
        ASSERT_FALSE(got) << text;
        EXPECT_FALSE(got.error().empty());
    }
}

TEST(ResolveUrl, ResolvesReferencesAsALinkIs) {
    struct Case {
        std::string base;
        std::string reference;
        std::string want;
    } cases[] = {
        {"https://api.test/v3/", "applications/a.b/edits",
         "https://api.test/v3/applications/a.b/edits"},
        {"https://api.test/v3/", "applications/a.b/edits/e1:commit?x=1",
         "https://api.test/v3/applications/a.b/edits/e1:commit?x=1"},
        {"https://api.test/v3/", "/upload/v3/", "https://api.test/upload/v3/"},
        {"https://api.test/v3/", "//evil.test/x", "https://evil.test/x"},
        {"https://api.test/v3/", "http://other.test/y", "http://other.test/y"},
        {"https://api.test/", "v1/apps?limit=200", "https://api.test/v1/apps?limit=200"},
        {"http://127.0.0.1:9/api/", "v1/apps", "http://127.0.0.1:9/api/v1/apps"},
        {"https://api.test/api", "v1/apps", "https://api.test/v1/apps"},
    };
    for (const auto& c : cases) {
        auto got = resolve_url(c.base, c.reference);
        ASSERT_TRUE(got) << c.reference << ": " << got.error();
        EXPECT_EQ(*got, c.want);
    }
    EXPECT_FALSE(resolve_url("not a url", "x"));
}

}  // namespace
TEST(AppendPathSegments, EncodesEachSegmentWholeAndDropsQueryAndOneEmptyLastSegment) {
    const std::string_view object[] = {"b", "pubsite_prod_1", "o", "stats/a b_~.csv"};
    struct Case {
        std::string base;
        std::string want;
    } cases[] = {
        {"https://storage.test/", "https://storage.test/b/pubsite_prod_1/o/stats%2Fa%20b_~.csv"},
        {"https://storage.test", "https://storage.test/b/pubsite_prod_1/o/stats%2Fa%20b_~.csv"},
        {"http://127.0.0.1:9/gcs/?x=1#f",
         "http://127.0.0.1:9/gcs/b/pubsite_prod_1/o/stats%2Fa%20b_~.csv"},
        {"https://storage.test/a//",
         "https://storage.test/a//b/pubsite_prod_1/o/stats%2Fa%20b_~.csv"},
    };
    for (const auto& c : cases) {
        auto got = append_path_segments(c.base, object);
        ASSERT_TRUE(got) << c.base << ": " << got.error();
        EXPECT_EQ(*got, c.want);
    }
    EXPECT_FALSE(append_path_segments("mailto:someone@example.com", object));
    EXPECT_FALSE(append_path_segments("not a url", object));
    EXPECT_EQ(encode_path_segment("ü+%/"), "%C3%BC%2B%25%2F");
}

}  // namespace vorlaquin::netkit
