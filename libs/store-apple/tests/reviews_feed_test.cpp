#include "vorlaquin/store-apple/reviews_feed.hpp"

#include <gtest/gtest.h>

#include "apple_fixture.hpp"
#include "vorlaquin/base/time.hpp"

namespace vorlaquin::store_apple {
namespace {

std::string entry(const std::string& id, const std::string& rating,
                  const std::string& updated = "2024-03-05T10:00:00-07:00",
                  const std::string& extra = "") {
    return R"({"id":{"label":")" + id + R"("},"im:rating":{"label":")" + rating +
           R"("},"updated":{"label":")" + updated + R"("})" + extra + "}";
}

std::string feed(const std::string& entries) {
    return R"({"feed":{"entry":)" + entries + "}}";
}

TEST(ReadReviewsFeed, ReadsFullEntries) {
    auto reviews = read_reviews_feed(feed(
        R"([{"author":{"name":{"label":" Ann "},"uri":{"label":"x"}},"im:version":{"label":"2.0"},
             "im:rating":{"label":" 5 "},"id":{"label":" r1 "},"title":{"label":" Great "},
             "content":{"label":" Loved it \n"},"updated":{"label":"2024-03-05T10:00:00-07:00"},
             "im:voteCount":{"label":"0"},"link":{"attributes":{"rel":"related"}}}])"));
    ASSERT_TRUE(reviews) << display_app_store_error(reviews.error());
    ASSERT_EQ(reviews->size(), 1u);
    const FeedReview& r = reviews->at(0);
    EXPECT_EQ(r.id, "r1");
    EXPECT_EQ(r.rating, 5);
    EXPECT_EQ(r.title, "Great");
    EXPECT_EQ(r.body, "Loved it");
    EXPECT_EQ(r.author, "Ann");
    EXPECT_EQ(r.version, "2.0");
    EXPECT_EQ(format_rfc3339_seconds(r.updated), "2024-03-05T17:00:00Z");
}

TEST(ReadReviewsFeed, DropsBrokenEntriesWithoutFailingThePage) {
    const std::string entries =
        "[" + entry("ok1", "+4") + "," + entry("bad-zero", "0") + "," + entry("bad-six", "6") +
        "," + entry("bad-neg", "-1") + "," + entry("bad-frac", "4.5") + "," +
        entry("bad-word", "five") + "," + entry("bad-date", "3", "2024-03-05") + "," +
        entry("   ", "3") + "," +
        R"({"id":{"label":"dup"},"id":{"label":"dup2"},"im:rating":{"label":"3"},"updated":{"label":"2024-01-01T00:00:00Z"}},)" +
        R"({"im:rating":{"label":"3"},"updated":{"label":"2024-01-01T00:00:00Z"}},)" +
        R"({"id":{"label":7},"im:rating":{"label":"3"},"updated":{"label":"2024-01-01T00:00:00Z"}},)" +
        R"("just text",)" +
        entry("ok2", "1", "2024-01-01 08:00:00Z",
              R"(,"title":{"label":"  "},"author":{"name":null},"content":null)") +
        "," + entry("ok3", "2", "2024-01-01T00:00:00Z", R"(,"author":{})") + "," +
        entry("bad-author", "2", "2024-01-01T00:00:00Z", R"(,"author":"Bob")") + "]";
    auto reviews = read_reviews_feed(feed(entries));
    ASSERT_TRUE(reviews) << display_app_store_error(reviews.error());
    std::vector<std::string> ids;
    for (const auto& r : *reviews) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"ok1", "ok2", "ok3"}));
    EXPECT_EQ(reviews->at(0).rating, 4);
    EXPECT_EQ(reviews->at(1).body, "");
    EXPECT_FALSE(reviews->at(1).title);
    EXPECT_FALSE(reviews->at(1).author);
    EXPECT_FALSE(reviews->at(2).author);
}

TEST(ReadReviewsFeed, EntryShapes) {
    EXPECT_EQ(read_reviews_feed(feed(entry("only", "3")))->size(), 1u);
    EXPECT_TRUE(read_reviews_feed(feed("[]"))->empty());
    EXPECT_TRUE(read_reviews_feed(feed("null"))->empty());
    EXPECT_TRUE(read_reviews_feed(R"({"feed":{}})")->empty());
    // A positional entry: id, rating, version, title, content, author, updated.
    auto positional = read_reviews_feed(feed(
        R"([[{"label":"p1"},{"label":"4"},null,null,{"label":"body"},null,{"label":"2024-01-01T00:00:00Z"}]])"));
    ASSERT_TRUE(positional);
    ASSERT_EQ(positional->size(), 1u);
    EXPECT_EQ(positional->at(0).body, "body");

    struct Case {
        std::string body;
        std::string message;
    } cases[] = {
        {feed("7"), "entry is 7"},
        {feed(R"("text")"), "entry is \"text\""},
        {R"({"nofeed":1})", "missing field `feed`"},
        {R"({"feed":[]})", "invalid type: sequence, expected struct Feed"},
        {"not json", "syntax error"},
    };
    for (const auto& c : cases) {
        auto got = read_reviews_feed(c.body);
        ASSERT_FALSE(got) << c.body;
        EXPECT_EQ(got.error().context, "customer reviews feed");
        EXPECT_TRUE(got.error().message.starts_with(c.message)) << got.error().message;
    }
}

using ReviewsFetch = testing::AppleFixture;

TEST_F(ReviewsFetch, AsksThePageOfTheAppInTheCountry) {
    server.enqueue("GET", "/itunes-host/us/rss/customerreviews/page=2/id=42/sortby=mostrecent/json",
                   testkit::fake_json(feed("[" + entry("a", "5") + "," + entry("b", "9") + "]")));
    auto page = fetch_customer_reviews(client, " US", "42", 2);
    ASSERT_TRUE(page) << display_app_store_error(page.error());
    EXPECT_EQ(page->size(), 1u);
    EXPECT_EQ(server.requests().at(0).query(), "");

    auto missing = fetch_customer_reviews(client, "us", "43", 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(display_app_store_error(missing.error()), "not found: reviews");
}

}  // namespace
}  // namespace vorlaquin::store_apple
