#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/public_reviews.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

PublicReviewRow review(std::string id, std::int64_t created_ms, std::uint8_t rating = 4) {
    return {.review_id = std::move(id),
            .rating = rating,
            .title = "Title",
            .body = "Body",
            .author = "Ann",
            .app_version = "1.0",
            .created_at = at_ms(created_ms)};
}

class PublicReviews : public testing::HistoryRepoTest {
  protected:
    std::int64_t save(const std::vector<PublicReviewRow>& reviews, std::int64_t now_ms = 100) {
        return VQ_ASSERT_OK(save_public_reviews(conn(), key, reviews, at_ms(now_ms)));
    }
    PublicReviewKey key{Store::apple, "123", "us"};
};

TEST_F(PublicReviews, StoredReviewsAreNeverUpdatedAndInputIsCleaned) {
    const std::vector<PublicReviewRow> first = {review("a", 1, 0), review("b", 2, 9),
                                                review("  ", 3)};
    EXPECT_EQ(save(first), 2);
    auto edited = review("a", 1);
    edited.body = "edited";
    EXPECT_EQ(save({edited, review("b", 2)}), 0);
    auto long_texts = review(std::string(300, 'i'), 5);
    long_texts.body = std::string(10'050, 'x');
    long_texts.author = std::string(300, 'y');
    EXPECT_EQ(save({long_texts}), 1);

    const auto stored = VQ_ASSERT_OK(list_public_reviews(conn(), key));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].review_id, std::string(256, 'i'));
    EXPECT_EQ(stored[0].body.size(), 10'000u);
    EXPECT_EQ(stored[0].author, std::string(256, 'y'));
    EXPECT_EQ(stored[1].rating, 5);
    EXPECT_EQ(stored[2], review("a", 1, 1));
    EXPECT_EQ(VQ_ASSERT_OK(list_public_review_ids(conn(), key)),
              (std::set<std::string>{"a", "b", std::string(256, 'i')}));
}

TEST_F(PublicReviews, KeepsTheNewestFiveThousandPerKey) {
    std::vector<PublicReviewRow> reviews;
    for (int i = 0; i < 5003; ++i) reviews.push_back(review("r" + std::to_string(i), 1000 + i));
    EXPECT_EQ(save(reviews), 5003);
    auto ids = VQ_ASSERT_OK(list_public_review_ids(conn(), key));
    EXPECT_EQ(ids.size(), 5000u);
    for (const char* gone : {"r0", "r1", "r2"}) EXPECT_FALSE(ids.count(gone)) << gone;

    // An old review is added, counted and trimmed again in the same save.
    EXPECT_EQ(save({review("ancient", 1)}), 1);
    EXPECT_FALSE(VQ_ASSERT_OK(list_public_review_ids(conn(), key)).count("ancient"));

    // Other keys are untouched by the trim; markets compare exactly.
    PublicReviewKey upper{Store::apple, "123", "US"};
    EXPECT_EQ(VQ_ASSERT_OK(save_public_reviews(conn(), upper, {review("x", 0)}, at_ms(1))), 1);
    EXPECT_EQ(VQ_ASSERT_OK(list_public_reviews(conn(), upper)).size(), 1u);
}

TEST_F(PublicReviews, FailedFetchIsRecordedAndKeepsTheReviews) {
    EXPECT_EQ(VQ_ASSERT_OK(read_public_review_fetch(conn(), key)), std::nullopt);
    EXPECT_TRUE(VQ_ASSERT_OK(list_public_reviews(conn(), key)).empty());
    save({review("a", 1)}, 100);
    save({}, 150);
    EXPECT_EQ(VQ_ASSERT_OK(read_public_review_fetch(conn(), key)),
              (PublicReviewFetchRow{at_ms(150), true, std::nullopt}));

    VQ_ASSERT_OK(save_public_review_fetch(conn(), key, false, std::string(2000, 'e'), at_ms(200)));
    EXPECT_EQ(VQ_ASSERT_OK(read_public_review_fetch(conn(), key)),
              (PublicReviewFetchRow{at_ms(200), false, std::string(1000, 'e')}));
    EXPECT_EQ(VQ_ASSERT_OK(list_public_reviews(conn(), key)), (std::vector{review("a", 1)}));

    save({}, 300);  // a later success clears the message
    EXPECT_EQ(VQ_ASSERT_OK(read_public_review_fetch(conn(), key))->message, std::nullopt);
}

TEST_F(PublicReviews, KeysAreChecked) {
    const std::string refused = "invalid input: public reviews need an app id and a market";
    const PublicReviewKey bad[] = {
        {Store::google, " ", "en"},
        {Store::google, "com.a", "\t"},
        {Store::google, "com.a", std::string(17, 'm')},
    };
    for (const auto& k : bad) {
        EXPECT_EQ(error_text(save_public_reviews(conn(), k, {review("a", 1)}, at_ms(1))), refused);
        EXPECT_EQ(error_text(save_public_review_fetch(conn(), k, false, "x", at_ms(1))), refused);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM public_review_fetch"), 0);
    EXPECT_TRUE(
        save_public_reviews(conn(), {Store::google, "com.a", std::string(16, 'm')}, {}, at_ms(1)));
}

TEST_F(PublicReviews, FailedSaveLeavesEarlierReviewsAndFetch) {
    save({review("a", 1)}, 100);
    ASSERT_TRUE(conn().execute_batch(
        "CREATE TRIGGER refuse BEFORE INSERT ON public_reviews WHEN NEW.review_id = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto failed = save_public_reviews(conn(), key, {review("b", 2), review("bad", 3)}, at_ms(200));
    EXPECT_EQ(error_text(failed), "database error: refused");
    EXPECT_EQ(VQ_ASSERT_OK(list_public_review_ids(conn(), key)), (std::set<std::string>{"a"}));
    EXPECT_EQ(VQ_ASSERT_OK(read_public_review_fetch(conn(), key))->fetched_at, at_ms(100));
}

}  // namespace
}  // namespace vorlaquin::storage
