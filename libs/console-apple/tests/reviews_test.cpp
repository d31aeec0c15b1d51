#include "vorlaquin/console-apple/reviews.hpp"

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

json review(const std::string& id, json rating, json extra = json::object()) {
    json attributes = {{"rating", rating}, {"createdDate", "2024-05-01T10:00:00-07:00"}};
    attributes.update(extra);
    return {{"type", "customerReviews"}, {"id", id}, {"attributes", attributes}};
}

struct CustomerReviews : FakeAsc {};

TEST_F(CustomerReviews, ReadsAPageAndSkipsUnreadableReviewsWithOneWarningEach) {
    testkit::LogCapture logs;
    json first = review("r1", 5, {{"title", "   "}, {"body", "Great"}, {"territory", "USA"}});
    first["relationships"]["response"]["data"] = {{"type", "customerReviewResponses"},
                                                  {"id", "resp1"}};
    json third = review("r4", 2, {{"title", " Meh "}, {"reviewerNickname", ""}});
    third["relationships"]["response"]["data"] = {{"type", "customerReviewResponses"},
                                                  {"id", "elsewhere"}};
    const json page = {
        {"data", {first, review("r2", 0), review("r3", 4.0), third}},
        {"included",
         {{{"type", "customerReviewResponses"},
           {"id", "resp1"},
           {"attributes", {{"responseBody", "Thanks"}, {"state", "PUBLISHED"}}}},
          {{"type", "other"}, {"id", "elsewhere"}}}},
        {"links", {{"next", server.base_url() + "/v1/apps/123/customerReviews?cursor=2"}}}};
    answer("GET", "/v1/apps/123/customerReviews", page.dump());

    auto read = read_customer_reviews_page(*client, "123");
    ASSERT_TRUE(read) << display_asc_error(read.error());
    EXPECT_EQ(server.requests().at(0).target,
              "/v1/apps/123/customerReviews?sort=-createdDate&include=response&limit=200");
    ASSERT_EQ(read->reviews.size(), 2u);
    const auto& kept = read->reviews[0];
    EXPECT_EQ(kept.rating, 5);
    EXPECT_EQ(kept.title, std::nullopt);
    EXPECT_EQ(kept.body, "Great");
    EXPECT_EQ(kept.territory, "USA");
    EXPECT_EQ(kept.created, *parse_rfc3339("2024-05-01T17:00:00Z"));
    ASSERT_TRUE(kept.response);
    EXPECT_EQ(kept.response->body, "Thanks");
    EXPECT_EQ(kept.response->state, ReviewResponseState::Published);
    EXPECT_EQ(read->reviews[1].title, " Meh ");
    EXPECT_EQ(read->reviews[1].reviewer_nickname, "");
    EXPECT_EQ(read->reviews[1].response, std::nullopt);
    EXPECT_EQ(read->next, server.base_url() + "/v1/apps/123/customerReviews?cursor=2");

    const auto skipped = logs.with_message("customer review skipped");
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0].target, "console_apple::reviews");
    EXPECT_EQ(*skipped[0].field("error"),
              "unexpected App Store Connect response: review r2 has no 1–5 rating");
    EXPECT_EQ(*skipped[1].field("error"),
              "unexpected App Store Connect response: review r3 has no 1–5 rating");

    answer("GET", "/v1/apps/123/customerReviews", R"({"data":[]})");
    ASSERT_TRUE(read_customer_reviews_page(*client, "123", read->next));
    EXPECT_EQ(server.requests().at(1).target, "/v1/apps/123/customerReviews?cursor=2");
}

TEST_F(CustomerReviews, ADeniedListCarriesTheReadingHint) {
    answer("GET", "/v1/apps/123/customerReviews", R"({"errors":[{"detail":"Forbidden"}]})", 403);
    auto read = read_customer_reviews_page(*client, "123");
    ASSERT_FALSE(read);
    EXPECT_EQ(display_asc_error(read.error()),
              "App Store Connect denied access (403): Forbidden. Reading customer reviews needs an "
              "App Store Connect API key with the Admin, App Manager or Customer Support role. In "
              "App Store Connect, open Users and Access › Integrations, use or generate such a "
              "key, then reconnect App Store Connect in Settings.");
}

TEST_F(CustomerReviews, RepliesAreCheckedThenSentAsGiven) {
    answer("POST", "/v1/customerReviewResponses",
           R"({"data":{"type":"customerReviewResponses","id":"resp9","attributes":{
               "responseBody":" Thanks!","state":"PENDING_PUBLISH",
               "lastModifiedDate":"2024-05-02T00:00:00Z"}}})");
    auto created = create_review_response(*client, "r1", " Thanks!");
    ASSERT_TRUE(created) << display_asc_error(created.error());
    EXPECT_EQ(created->id, "resp9");
    EXPECT_EQ(created->state, ReviewResponseState::PendingPublish);
    EXPECT_EQ(created->last_modified, parse_rfc3339("2024-05-02T00:00:00Z"));
    EXPECT_EQ(json::parse(server.requests().at(0).body),
              json::parse(R"({"data":{"type":"customerReviewResponses",
                  "attributes":{"responseBody":" Thanks!"},
                  "relationships":{"review":{"data":{"type":"customerReviews","id":"r1"}}}}})"));

    answer("DELETE", "/v1/customerReviewResponses/resp9", R"({"errors":[{"detail":"No"}]})", 403);
    auto deleted = delete_review_response(*client, "resp9");
    ASSERT_FALSE(deleted);
    EXPECT_TRUE(
        deleted.error().hint.starts_with("Replying to reviews needs an App Store Connect "
                                         "API key with the Admin role"));

    std::string emoji;
    for (int i = 0; i < 5970; ++i) emoji += "😀";
    EXPECT_TRUE(check_reply_text(emoji));
    struct Case {
        std::string reply;
        const char* want;
    } refused[] = {
        {std::string(5971, 'a'),
         "invalid input: the reply is 5971 characters; App Store Connect allows 5970"},
        {" \n\t ", "invalid input: the reply is empty"},
    };
    for (const auto& c : refused) {
        auto sent = create_review_response(*client, "r1", c.reply);
        ASSERT_FALSE(sent);
        EXPECT_EQ(display_asc_error(sent.error()), c.want);
    }
    EXPECT_EQ(display_asc_error(read_customer_reviews_page(*client, "1/2").error()),
              "invalid input: bad app id");
    EXPECT_EQ(
        display_asc_error(create_review_response(*client, std::string(129, 'a'), "x").error()),
        "invalid input: bad review id");
    EXPECT_EQ(server.request_count(), 2u);
}

}  // namespace
}  // namespace vorlaquin::console_apple
