#include "vorlaquin/store-apple/listing_page.hpp"

#include <gtest/gtest.h>

#include "apple_fixture.hpp"

namespace vorlaquin::store_apple {
namespace {

std::string server_data(const std::string& elements) {
    return R"(<script type="application/json" id="serialized-server-data">{"data":)" + elements +
           "}</script>";
}
const std::string kStructured =
    R"(<script type="application/ld+json" name="schema:software-application">)"
    R"({"name":"Structured Name","description":"  Structured description.\n"}</script>)";

TEST(ParseListingPage, ChoosesElementByAppIdThenFirstTitled) {
    const std::string elements = R"([
        {"data":{"lockup":{"adamId":"1","title":"Other App"}}},
        {"data":{"lockup":{"adamId":"42","title":" Wanted App ","subtitle":"Sub"},
                 "shelfMapping":{"description":{"items":[{"paragraph":{"text":"Server description"}}]}}}}])";
    auto page = parse_listing_page(server_data(elements), "42", "en-US");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->locale, "en-US");
    EXPECT_EQ(page->title, "Wanted App");
    EXPECT_EQ(page->subtitle, "Sub");
    EXPECT_EQ(page->description, "Server description");
    EXPECT_FALSE(page->keywords);

    auto unmatched = parse_listing_page(server_data(elements), "7", "fr-FR");
    ASSERT_TRUE(unmatched);
    EXPECT_EQ(unmatched->title, "Other App");
    auto numeric = parse_listing_page(
        server_data(
            R"([{"data":{"lockup":{"adamId":"1","title":"A"}}},{"data":{"lockup":{"adamId":7,"title":"B"}}}])"),
        "7", "en");
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->title, "A");  // a numeric adamId never matches
}

TEST(ParseListingPage, CombinesSourcesByField) {
    // Name from the server data, description from the structured data.
    auto both = parse_listing_page(server_data(R"([{"data":{"lockup":{"title":"Server Name"},
            "shelfMapping":{"description":{"items":[{"paragraph":{"text":"Server text"}}]}}}}])") +
                                       kStructured,
                                   "1", "en");
    EXPECT_EQ(both->title, "Server Name");
    EXPECT_EQ(both->description, "Structured description.");

    // A blank lockup title is taken and gives nothing; the name falls to the structured data.
    auto blank =
        parse_listing_page(server_data(R"([{"data":{"title":"Page Title","lockup":{"title":"   "},
            "shelfMapping":{"description":{"items":[]}}}}])") +
                               kStructured,
                           "1", "en");
    EXPECT_EQ(blank->title, "Structured Name");

    // Only the visible HTML.
    auto visible = parse_listing_page(
        R"(<h1 class="product-header__title">Fish &amp; Chips&#39;s&nbsp;App <span class="badge">4+</span></h1>
           <h2 class="subtitle">not this</h2><p class="subtitle x">Fry &lt;b&gt;fast&lt;/b&gt;</p>)",
        "1", "en");
    ASSERT_TRUE(visible);
    EXPECT_EQ(visible->title, "Fish & Chips's App 4+");
    EXPECT_EQ(visible->subtitle, "not this Fry <b>fast</b>");
    EXPECT_FALSE(visible->description);

    auto none = parse_listing_page("<html><p>nothing</p></html>", "1", "en");
    ASSERT_FALSE(none);
    EXPECT_EQ(display_app_store_error(none.error()),
              "App Store response structure changed (public listing page): no app name found in "
              "page");
}

TEST(DecodeEntities, DecodesKnownReferencesOnly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a &amp; b &lt;&gt; &quot;&apos;", "a & b <> \"'"},
        {"&copy; &#; &#x; &unknown;", "&copy; &#; &#x; &unknown;"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#x00001F600;", "&#x00001F600;"},
        {"&#65;&#+66;&#xD800;&#1114112;", "AB&#xD800;&#1114112;"},
        {"&amp;amp;", "&amp;"},
        {"tail &", "tail &"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_entities(c.in), c.out) << c.in;
}

TEST(ScriptBody, FindsFirstScriptWithMarkerInItsTag) {
    const char* html =
        R"(<script>var a="serialized-server-data";</script><script id="serialized-server-data">{}</script>)";
    EXPECT_EQ(script_body(html, "serialized-server-data"), "{}");
    EXPECT_FALSE(script_body("<script id=x>open", "x"));
}

using ListingFetch = testing::AppleFixture;

TEST_F(ListingFetch, AsksPageWithLocale) {
    server.enqueue("GET", "/web-host/gb/app/id42", testkit::fake_text(200, "<h1>Name</h1>"));
    auto page = fetch_listing_page(client, "GB", "42", "en-GB");
    ASSERT_TRUE(page) << display_app_store_error(page.error());
    EXPECT_EQ(page->title, "Name");
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.query(), "l=en-GB");
    EXPECT_EQ(seen.header("Accept-Language"), "en-GB");
}

}  // namespace
}  // namespace vorlaquin::store_apple
