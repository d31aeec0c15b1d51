#include "vorlaquin/store-apple/itunes.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::store_apple {
namespace {

TEST(ParseItunesSummaries, BuildsRecordsFromSoftwareItems) {
    const char* body = R"({"resultCount":4,"results":[
        {"wrapperType":"software","kind":"software","trackId":123,"trackName":"Notes Pro",
         "sellerName":"Seller Inc","artworkUrl512":"https://is1.test/a/b/512x512bb.jpg",
         "trackViewUrl":"https://apps.test/us/app/notes/id123?uo=4","primaryGenreName":"Productivity",
         "averageUserRating":4,"userRatingCount":1500},
        {"wrapperType":"artist","trackId":5,"trackName":"An Artist"},
        {"wrapperType":"software","kind":"mac-software","trackId":0,"trackName":"Mac App",
         "artistName":"Dev","sellerName":"Seller","artworkUrl100":"https://is1.test/source/100x100bb.png",
         "averageUserRating":4.55},
        {"kind":"software","trackName":"No id"},
        {"wrapperType":"software","trackId":77}
    ]})";
    auto apps = parse_itunes_summaries(body);
    ASSERT_TRUE(apps) << display_app_store_error(apps.error());
    ASSERT_EQ(apps->size(), 2u);
    const AppSummary& a = (*apps)[0];
    EXPECT_EQ(a.id, "123");
    EXPECT_EQ(a.store, Store::apple);
    EXPECT_EQ(a.developer, "Seller Inc");
    EXPECT_EQ(a.icon_url, "https://is1.test/a/b/128x128bb.jpg");
    EXPECT_EQ(a.store_url, "https://apps.test/us/app/notes/id123");
    EXPECT_EQ(a.genre, "Productivity");
    EXPECT_EQ(a.rating, 4.0f);
    EXPECT_EQ(a.rating_count, 1500u);
    EXPECT_FALSE(a.subtitle);
    const AppSummary& b = (*apps)[1];
    EXPECT_EQ(b.id, "0");
    EXPECT_EQ(b.developer, "Dev");
    EXPECT_EQ(b.icon_url, "https://is1.test/source/128x128bb.png");
    EXPECT_EQ(b.rating, 4.55f);
    EXPECT_EQ(b.rating_count, 0u);

    // The item without a name still counts for facts and screenshots.
    auto facts = parse_lookup_apps(body);
    ASSERT_TRUE(facts);
    ASSERT_EQ(facts->size(), 3u);
    EXPECT_EQ((*facts)[2].id, "77");
    auto shots = find_lookup_app(body, "77");
    ASSERT_TRUE(shots && *shots);
    EXPECT_TRUE((*shots)->iphone.empty());
    EXPECT_FALSE(*find_lookup_app(body, "0123"));
    EXPECT_FALSE(*find_lookup_app(R"({"results":[]})", "1"));
}

TEST(ParseItunesSummaries, ReadsItemsGivenAsArraysAndRootAsOneElementArray) {
    auto apps = parse_itunes_summaries(R"([[["software","software",9,"Positional"]]])");
    ASSERT_TRUE(apps) << display_app_store_error(apps.error());
    ASSERT_EQ(apps->size(), 1u);
    EXPECT_EQ((*apps)[0].name, "Positional");
}

TEST(ParseLookupApps, KeepsFactsAndScreenshots) {
    const char* body =
        R"({"results":[{"trackId":42,"version":"2.1","releaseDate":"2020-01-01T00:00:00Z",
        "currentVersionReleaseDate":"2024-05-01T00:00:00Z","formattedPrice":"Free","userRatingCount":9,
        "screenshotUrls":["s1","s2"],"ipadScreenshotUrls":["p1"]}]})";
    auto facts = parse_lookup_apps(body);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->at(0), (LookupFacts{"42", "2020-01-01T00:00:00Z", "2024-05-01T00:00:00Z",
                                         "2.1", "Free", 9}));
    auto shots = find_lookup_app(body, "42");
    ASSERT_TRUE(shots && *shots);
    EXPECT_EQ((*shots)->iphone, (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ((*shots)->ipad, (std::vector<std::string>{"p1"}));
}

TEST(ParseItunesSummaries, RefusesUnreadableAnswersWhole) {
    struct Case {
        const char* body;
        const char* message_start;
    } cases[] = {
        {R"({"resultCount":0})", "missing field `results`"},
        {R"({"results":[{"trackId":1,"trackName":"A"},{"trackId":2,"userRatingCount":-1}]})",
         "invalid value: integer `-1`, expected u64"},
        {R"({"results":[{"trackId":2,"userRatingCount":1.5}]})", "invalid type: floating point"},
        {R"({"results":[{"trackId":"2"}]})", "invalid type: string \"2\", expected u64"},
        {R"({"results":[{"trackId":2,"trackName":"A","trackName":"B"}]})",
         "duplicate field `trackName`"},
        {R"({"results":[{"trackId":2,"screenshotUrls":null}]})", "invalid type: null"},
        {R"({"results":[]} trailing)", "syntax error"},
    };
    for (const auto& c : cases) {
        auto got = parse_itunes_summaries(c.body);
        ASSERT_FALSE(got) << c.body;
        EXPECT_EQ(got.error().kind, AppStoreError::Kind::Parse);
        EXPECT_EQ(got.error().context, "itunes lookup/search");
        EXPECT_TRUE(got.error().message.starts_with(c.message_start)) << got.error().message;
    }
    auto positioned = parse_itunes_summaries("{\"results\": [\n tru]}");
    ASSERT_FALSE(positioned);
    EXPECT_TRUE(positioned.error().message.ends_with(" at line 2 column 5"))
        << positioned.error().message;
}

TEST(ResizeArtwork, RewritesOnlyWidthByHeightSegments) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://a.test/x/512x512bb.jpg", "https://a.test/x/128x128bb.jpg"},
        {"https://a.test/x/512x512.jpg", "https://a.test/x/512x512.jpg"},
        {"https://a.test/x/AppIcon-x512bb.jpg", "https://a.test/x/AppIcon-x512bb.jpg"},
        {"no-slash-512x512bb.jpg", "no-slash-512x512bb.jpg"},
        {"https://a.test/x/60x60bb.webp", "https://a.test/x/128x128bb.webp"},
    };
    for (const auto& c : cases) EXPECT_EQ(resize_artwork_128(c.in), c.out);
}

}  // namespace
}  // namespace vorlaquin::store_apple
