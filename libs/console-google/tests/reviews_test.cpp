#include "vorlaquin/console-google/reviews.hpp"

#include <gtest/gtest.h>

#include "play_fake.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;
using testing::api;
using testing::PlayFake;
using testkit::fake_json;
using Json = nlohmann::json;

const PlayTime kT{std::chrono::seconds(1'700'000'000)};

Json review_with(Json user) {
    return Json{{"reviewId", "r1"},
                {"authorName", " "},
                {"comments", Json::array({{{"userComment", user}}})}};
}

TEST(ParsePlayReview, SkipsElementsWithoutIdCommentRatingOrDate) {
    const Json ok_date = {{"seconds", "1700000000"}, {"nanos", 5}};
    const struct {
        Json element;
        std::string reason;
    } cases[] = {
        {Json{{"reviewId", "   "}}, "review without id"},
        {Json{{"reviewId", "r1"},
              {"comments", Json::array({{{"developerComment", {{"text", "x"}}}}})}},
         "review r1 has no user comment"},
        {review_with({{"starRating", 0}, {"lastModified", ok_date}}),
         "review r1 has no 1\u20135 rating"},
        {review_with({{"starRating", 6}, {"lastModified", ok_date}}),
         "review r1 has no 1\u20135 rating"},
        {review_with({{"starRating", -1}, {"lastModified", ok_date}}),
         "review r1 has no 1\u20135 rating"},
        {review_with({{"starRating", 4.5}, {"lastModified", ok_date}}),
         "review r1 has no 1\u20135 rating"},
        {review_with({{"starRating", "5"}, {"lastModified", ok_date}}),
         "review r1 has no 1\u20135 rating"},
        {review_with({{"starRating", 5}, {"lastModified", {{"seconds", "12a"}}}}),
         "review r1 has no date"},
        {review_with({{"starRating", 5}, {"lastModified", {{"seconds", "-"}}}}),
         "review r1 has no date"},
        {review_with({{"starRating", 5}, {"lastModified", {{"seconds", 1.5}}}}),
         "review r1 has no date"},
    };
    for (const auto& c : cases) {
        auto got = parse_play_review(c.element);
        ASSERT_FALSE(got) << c.element.dump();
        EXPECT_EQ(got.error(), PlayError::of(K::Unexpected, c.reason));
    }
}

TEST(ParsePlayReview, SplitsTitleAndBodyAtTheFirstTab) {
    const struct {
        std::string text;
        std::optional<std::string> title;
        std::string body;
    } cases[] = {
        {"Great app\tWorks well", "Great app", "Works well"},
        {"  \tOnly body ", std::nullopt, "Only body"},
        {" no tab here ", std::nullopt, "no tab here"},
        {"a\tb\tc", "a", "b\tc"},
    };
    for (const auto& c : cases) {
        auto got = parse_play_review(review_with(
            {{"text", c.text}, {"starRating", 1}, {"lastModified", {{"seconds", 1700000000}}}}));
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(got->title, c.title);
        EXPECT_EQ(got->body, c.body);
        EXPECT_EQ(got->updated_at, kT);
        EXPECT_FALSE(got->author_name);
    }
}

TEST(ParsePlayReview, FindsTheReplyInAnyElement) {
    Json element = {
        {"reviewId", "r9"},
        {"comments", Json::array({{{"developerComment", {{"lastModified", {{"seconds", "+5"}}}}}},
                                  {{"userComment",
                                    {{"starRating", 5},
                                     {"lastModified", {{"seconds", 1700000000}}},
                                     {"reviewerLanguage", "de"},
                                     {"appVersionName", " "}}}}})}};
    auto got = parse_play_review(element);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->reply_text, "");
    EXPECT_EQ(got->reply_at, PlayTime(std::chrono::seconds(5)));
    EXPECT_EQ(got->language, "de");
    EXPECT_FALSE(got->app_version);
    EXPECT_EQ(got->rating, 5);
}

TEST(ListPlayReviews, ReadsOnePageAndLogsSkippedReviews) {
    PlayFake fake;
    testkit::LogCapture logs;
    const std::string path = api("applications/com.a.b/reviews");
    fake.server.enqueue(
        "GET", path,
        fake_json(
            R"({"reviews":[{"reviewId":"bad","comments":[{"userComment":{"starRating":0}}]},)"
            R"({"reviewId":"good","comments":[{"userComment":{"starRating":3,"lastModified":{"seconds":"1700000000"}}}]}],)"
            R"("tokenPagination":{"nextPageToken":"p2"}})"));
    fake.server.enqueue("GET", path, fake_json("{}"));
    auto page = list_play_reviews(*fake.client, "com.a.b", std::nullopt);
    ASSERT_TRUE(page) << display_play_error(page.error());
    ASSERT_EQ(page->reviews.size(), 1u);
    EXPECT_EQ(page->reviews[0].review_id, "good");
    EXPECT_EQ(page->next_page_token, "p2");
    auto skipped = logs.with_message("Play review skipped");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].target, "console_google::reviews");
    EXPECT_EQ(*skipped[0].field("error"),
              "unexpected Google Play response: review bad has no 1\u20135 rating");

    auto next = list_play_reviews(*fake.client, "com.a.b", std::string("p2"));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->reviews.empty());
    EXPECT_FALSE(next->next_page_token);
    auto calls = fake.server.requests_to(path);
    EXPECT_EQ(calls[0].query(), "maxResults=100");
    EXPECT_EQ(calls[1].query(), "maxResults=100&token=p2");
}

TEST(ReplyToPlayReview, ChecksBeforeSending) {
    const std::string long_id(257, 'a');
    const struct {
        std::string id;
        std::string text;
        std::string want;
    } cases[] = {
        {"", "hi", "invalid input: bad review id"},
        {long_id, "hi", "invalid input: bad review id"},
        {"a..b", "hi", "invalid input: bad review id"},
        {"a/b", "hi", "invalid input: bad review id"},
        {"\xc3\xbc", "hi", "invalid input: bad review id"},
        {"r1", "   ", "invalid input: the reply is empty"},
        {"r1", std::string(351, 'x'),
         "invalid input: the reply is 351 characters; Google Play allows 350"},
    };
    PlayFake fake;
    for (const auto& c : cases) {
        auto got = reply_to_play_review(*fake.client, "com.a.b", c.id, c.text);
        ASSERT_FALSE(got) << c.id;
        EXPECT_EQ(display_play_error(got.error()), c.want);
    }
    EXPECT_EQ(fake.server.request_count(), 0u);
    EXPECT_TRUE(check_play_review_id("abc:1_2-3.x"));
    EXPECT_TRUE(check_play_review_id(std::string(256, 'a')));
}

TEST(ReplyToPlayReview, SendsTheUntrimmedTextAndReadsTheResult) {
    PlayFake fake;
    const std::string path = api("applications/com.a.b/reviews/r:1:reply");
    std::string text = " Thanks! ";
    for (int i = 0; i < 340; ++i) text += "\xc3\xa9";  // 349 characters, 689 bytes
    text += "\xf0\x9f\x98\x80";                        // 350
    fake.server.enqueue(
        "POST", path,
        fake_json(R"({"result":{"replyText":"stored","lastEdited":{"seconds":1700000000}}})"));
    auto got = reply_to_play_review(*fake.client, "com.a.b", "r:1", text);
    ASSERT_TRUE(got) << display_play_error(got.error());
    EXPECT_EQ(got->reply_text, "stored");
    EXPECT_EQ(got->replied_at, kT);
    EXPECT_EQ(Json::parse(fake.server.requests_to(path).at(0).body)["replyText"], text);

    fake.server.enqueue("POST", path, fake_json(R"({"error":{"message":"denied"}})", 403));
    auto denied = reply_to_play_review(*fake.client, "com.a.b", "r:1", "ok");
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().kind, K::Forbidden);
    EXPECT_TRUE(denied.error().hint.starts_with(
        "The service account can't see or answer this app's reviews."));
    EXPECT_NE(denied.error().hint.find("turn on \"Reply to reviews\""), std::string::npos);
}

}  // namespace
}  // namespace vorlaquin::console_google
