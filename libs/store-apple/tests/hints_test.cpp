#include "vorlaquin/store-apple/hints.hpp"

#include <gtest/gtest.h>

#include "apple_fixture.hpp"

namespace vorlaquin::store_apple {
namespace {

using Terms = std::vector<std::string>;

TEST(ParseHintTerms, DecodesTrimsAndDropsRepeats) {
    const char* answer = R"(<plist><dict><key>hints</key><array>
        <dict><key>term</key><string>  notes app </string></dict>
        <dict><key>term</key><string>fish &amp;amp; chips</string></dict>
        <dict><key>term</key><string>rock &#39;n&apos; roll &lt;3 &quot;x&quot;</string></dict>
        <dict><key>term</key><string>notes app</string></dict>
        <dict><key>term</key><string>   </string></dict>
        <dict><key>url</key><string>not a term</string></dict>
        <dict><key>term</key><key>other</key></dict>)";
    EXPECT_EQ(parse_hint_terms(answer),
              (Terms{"notes app", "fish &amp; chips", "rock 'n' roll <3 \"x\""}));
    EXPECT_EQ(parse_hint_terms("<key>hints</key><array></array>"), Terms{});
}

using HintsTest = testing::AppleFixture;
constexpr const char* kHintsPath = "/search-host/WebObjects/MZSearchHints.woa/wa/hints";

TEST_F(HintsTest, SendsStorefrontHeaderAndTrimmedTerm) {
    server.enqueue("GET", kHintsPath,
                   testkit::fake_text(200,
                                      "<key>hints</key><array><dict><key>term</key><string>notes"
                                      "</string></dict><dict><key>term</key><string>notes</string>"
                                      "</dict><dict><key>term</key><string>notes app</string>"
                                      "</dict></array>",
                                      "text/xml"));
    const rules::MarketInfo* us = rules::find_market(Store::apple, "us");
    ASSERT_NE(us, nullptr);
    auto terms = search_hints(client, *us, "  notes & more ");
    ASSERT_TRUE(terms) << display_app_store_error(terms.error());
    EXPECT_EQ(*terms, (Terms{"notes", "notes app"}));
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.header("X-Apple-Store-Front"), "143441-1,29");
    EXPECT_EQ(seen.query(), "clientApplication=Software&term=notes+%26+more");
}

TEST_F(HintsTest, StorefrontWithoutLanguage) {
    rules::MarketInfo market;
    market.country = "zz";
    market.appleStorefrontId = 143999;
    EXPECT_EQ(*store_front_header(market), "143999,29");
    market.appleStorefrontId.reset();
    EXPECT_FALSE(store_front_header(market));
}

TEST_F(HintsTest, FailsOnBlankTermMissingListAnd404) {
    const rules::MarketInfo* us = rules::find_market(Store::apple, "us");
    EXPECT_EQ(display_app_store_error(search_hints(client, *us, " \t").error()),
              "invalid input: search term is empty");
    EXPECT_EQ(server.request_count(), 0u);

    server.enqueue("GET", kHintsPath, testkit::fake_text(200, "<plist></plist>"));
    EXPECT_EQ(display_app_store_error(search_hints(client, *us, "x").error()),
              "App Store response structure changed (search hints): the answer has no hints list");

    server.enqueue("GET", kHintsPath, testkit::fake_text(404, ""));
    EXPECT_EQ(display_app_store_error(search_hints(client, *us, " photo editor ").error()),
              "not found: photo editor");
}

}  // namespace
}  // namespace vorlaquin::store_apple
