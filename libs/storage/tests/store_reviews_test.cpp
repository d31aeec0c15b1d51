#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/store_reviews.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

StoreReviewInput input(std::string id = "r1", std::int64_t created_ms = 100) {
    return {.review_id = std::move(id),
            .rating = 4,
            .title = "Nice",
            .body = "Works well",
            .author = "Ann",
            .territory = "US",
            .app_version = "2.0",
            .created_at = at_ms(created_ms),
            .updated_at = at_ms(created_ms),
            .reply = StoreReply{"rep1", "Thanks", "PUBLISHED", at_ms(150)}};
}

class StoreReviews : public testing::HistoryRepoTest {
  protected:
    ReviewUpsert upsert(const StoreReviewInput& in, std::int64_t now_ms = 1000) {
        return VQ_ASSERT_OK(upsert_store_review(conn(), 1, in, at_ms(now_ms)));
    }
    StoreReviewRow read(std::string_view id = "r1") {
        return VQ_ASSERT_OK(read_store_review(conn(), 1, id));
    }
    std::int64_t fetched_at() { return count("SELECT fetched_at FROM store_reviews"); }
};

TEST_F(StoreReviews, UpsertOutcomes) {
    EXPECT_EQ(upsert(input(), 1000), ReviewUpsert::New);
    EXPECT_EQ(upsert(input(), 2000), ReviewUpsert::Unchanged);
    EXPECT_EQ(fetched_at(), 2000);

    const struct {
        const char* what;
        void (*edit)(StoreReviewInput&);
        ReviewUpsert outcome;
    } cases[] = {
        {"author", [](StoreReviewInput& r) { r.author = "Bob"; }, ReviewUpsert::Unchanged},
        {"territory", [](StoreReviewInput& r) { r.territory = "gb"; }, ReviewUpsert::Unchanged},
        {"created", [](StoreReviewInput& r) { r.created_at = at_ms(1); }, ReviewUpsert::Unchanged},
        {"body", [](StoreReviewInput& r) { r.body = "Edited"; }, ReviewUpsert::Changed},
        {"rating", [](StoreReviewInput& r) { r.rating = 2; }, ReviewUpsert::Changed},
        {"updated", [](StoreReviewInput& r) { r.updated_at = at_ms(7); }, ReviewUpsert::Changed},
        {"reply", [](StoreReviewInput& r) { r.reply->state = "PENDING"; }, ReviewUpsert::Changed},
        {"no reply", [](StoreReviewInput& r) { r.reply.reset(); }, ReviewUpsert::Changed},
    };
    for (const auto& c : cases) {
        upsert(input());
        auto in = input();
        c.edit(in);
        EXPECT_EQ(upsert(in), c.outcome) << c.what;
    }
    // A reply the store stops reporting is removed; an unchanged review still takes the new author.
    EXPECT_EQ(read().reply, std::nullopt);
    auto renamed = input();
    renamed.author = "Bob";
    upsert(input());
    EXPECT_EQ(upsert(renamed), ReviewUpsert::Unchanged);
    EXPECT_EQ(read().author, "Bob");
}

TEST_F(StoreReviews, InputIsCleanedAndCreatedKeepsTheEarlier) {
    auto in = input(std::string(300, 'i'));
    in.rating = 0;
    in.body = std::string(10'001, 'b');
    in.territory = "\u00c9S";
    upsert(in);
    const auto row = read(std::string(256, 'i'));
    EXPECT_EQ(row.rating, 1);
    EXPECT_EQ(row.body.size(), 10'000u);
    EXPECT_EQ(row.territory, "\u00e9s");

    in.rating = 9;
    in.created_at = at_ms(50);
    upsert(in);
    in.created_at = at_ms(500);
    upsert(in);
    EXPECT_EQ(read(std::string(256, 'i')).rating, 5);
    EXPECT_EQ(read(std::string(256, 'i')).created_at, at_ms(50));

    EXPECT_EQ(error_text(upsert_store_review(conn(), 1, input(" \t"), at_ms(1))),
              "invalid input: review id is empty");
    EXPECT_EQ(VQ_ASSERT_OK(count_store_reviews(conn(), 1)), 1u);
}

TEST_F(StoreReviews, DraftsSurviveSyncsAndNeedAStoredReview) {
    upsert(input());
    VQ_ASSERT_OK(
        save_review_draft(conn(), 1, "r1", std::string("Dear Ann"), std::nullopt, at_ms(5)));
    VQ_ASSERT_OK(save_review_draft_error(conn(), 1, "r1", "quota"));
    upsert(input());
    auto row = read();
    EXPECT_EQ(row.draft, "Dear Ann");
    EXPECT_EQ(row.draft_at, at_ms(5));
    EXPECT_EQ(row.draft_error, "quota");

    VQ_ASSERT_OK(save_review_draft(conn(), 1, "r1", std::string("   "), std::nullopt, at_ms(9)));
    row = read();
    EXPECT_EQ(row.draft, std::nullopt);
    EXPECT_EQ(row.draft_at, at_ms(9));

    const std::string missing = "review nope not found";
    EXPECT_EQ(
        error_text(save_review_draft(conn(), 1, "nope", std::nullopt, std::nullopt, at_ms(1))),
        missing);
    EXPECT_EQ(error_text(save_review_draft_error(conn(), 1, "nope", "x")), missing);
    EXPECT_EQ(error_text(save_review_reply(conn(), 1, "nope", std::nullopt)), missing);
    EXPECT_EQ(error_text(read_store_review(conn(), 2, "r1")), "review r1 not found");
}

TEST_F(StoreReviews, RepliesAreSetClearedAndReadOnlyWithABody) {
    upsert(input());
    const StoreReply reply{std::nullopt, "Fixed in 2.1", "", at_ms(300)};
    VQ_ASSERT_OK(save_review_reply(conn(), 1, "r1", reply));
    EXPECT_EQ(read().reply, reply);
    VQ_ASSERT_OK(save_review_reply(conn(), 1, "r1", std::nullopt));
    EXPECT_EQ(read().reply, std::nullopt);
    VQ_ASSERT_OK(execute(conn(), "UPDATE store_reviews SET reply_id = 'orphan'"));
    EXPECT_EQ(read().reply, std::nullopt);
}

TEST_F(StoreReviews, SinceListsNewestFirstThenById) {
    upsert(input("b", 200));
    upsert(input("a", 200));
    upsert(input("c", 100));
    upsert(input("other", 300));
    VQ_ASSERT_OK(
        execute(conn(), "UPDATE store_reviews SET created_at = -5 WHERE review_id = 'other'"));
    const struct {
        std::optional<UtcTime> since;
        std::vector<std::string> ids;
    } cases[] = {
        {std::nullopt, {"a", "b", "c", "other"}},
        {at_ms(200), {"a", "b"}},
        {at_ms(201), {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ids;
        for (const auto& r : VQ_ASSERT_OK(list_store_reviews_since(conn(), 1, c.since))) {
            ids.push_back(r.review_id);
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(StoreReviews, SyncStateIsReplacedWhole) {
    EXPECT_EQ(VQ_ASSERT_OK(read_review_sync(conn(), 1)), std::nullopt);
    VQ_ASSERT_OK(save_review_sync(conn(), 1, at_ms(10), at_ms(10), true, std::nullopt));
    VQ_ASSERT_OK(
        save_review_sync(conn(), 1, at_ms(20), std::nullopt, false, std::string(10'500, 'm')));
    EXPECT_EQ(VQ_ASSERT_OK(read_review_sync(conn(), 1)),
              (ReviewSyncRow{at_ms(20), std::nullopt, false, std::string(10'000, 'm')}));
}

}  // namespace
}  // namespace vorlaquin::storage
