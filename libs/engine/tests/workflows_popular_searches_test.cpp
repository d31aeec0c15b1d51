// Popular searches over a fake App Store on 127.0.0.1: the seed and country rules, the eight hint
// requests, their merge and the tracked marks.
#include <gtest/gtest.h>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/popular/popular_searches.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

using PopularHints = std::vector<std::string>;

class PopularSearchesTest : public FakeStoreFixture {
  protected:
    void enqueue_popular_hints(const PopularHints& hints) {
        server.enqueue("GET", kFakeAppleHintsPath,
                       testkit::fake_text(200, fake_apple_hints_answer(hints)));
    }
    void enqueue_popular_refusal() {
        server.enqueue("GET", kFakeAppleHintsPath, testkit::fake_text(429, "slow down"));
    }
    // The `term` of every hint request, in order.
    std::vector<std::string> popular_terms() {
        std::vector<std::string> terms;
        for (const auto& r : server.requests_to(kFakeAppleHintsPath)) {
            const std::string q = r.query();
            const auto at = q.find("term=");
            terms.push_back(at == std::string::npos ? ""
                                                    : q.substr(at + 5, q.find('&', at) - at - 5));
        }
        return terms;
    }
    void enqueue_remaining_empty(std::size_t from) {
        for (std::size_t i = from; i < 8; ++i) enqueue_popular_hints({});
    }
};

TEST_F(PopularSearchesTest, AsksEightTermsAndMergesTheirHints) {
    enqueue_popular_hints({"Fit", "fitness app"});
    enqueue_popular_hints({"fitness app", " fitbit "});
    enqueue_popular_hints({"fit app"});
    enqueue_remaining_empty(3);
    const std::int64_t project = add_tracked_project(Store::apple, {"us"}, {"Fitbit"});
    const auto got =
        popular_searches(*engine, std::to_string(project), Store::apple, "US", " Fit ");
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->seed, "fit");
    EXPECT_EQ(got->country, "us");
    EXPECT_TRUE(got->supported);
    const std::vector<PopularSearch> want = {
        {"fit", 1, false}, {"fitness app", 2, false}, {"fitbit", 3, true}, {"fit app", 4, false}};
    EXPECT_EQ(got->searches, want);
    EXPECT_EQ(popular_terms().size(), 8u);
}

TEST_F(PopularSearchesTest, SeedsOutsideOneToSixtyCharactersAreRefused) {
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += "\u00e9";
    const struct {
        std::string seed;
        bool accepted;
    } cases[] = {{"   ", false}, {sixty, true}, {sixty + "e", false}};
    for (const auto& c : cases) {
        const auto got = popular_searches(*engine, std::nullopt, Store::google, "us", c.seed);
        EXPECT_EQ(got.has_value(), c.accepted) << c.seed;
        if (!got) {
            EXPECT_EQ(got.error().message, "type a seed word (1\u201360 characters)");
        }
    }
}

TEST_F(PopularSearchesTest, GooglePlayIsUnsupportedWithoutAskingAnything) {
    const auto got = popular_searches(*engine, "not-an-id", Store::google, " DE", "yoga");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->country, " de");
    EXPECT_FALSE(got->supported);
    EXPECT_TRUE(got->searches.empty());
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(PopularSearchesTest, AFirstRefusalFailsALaterOneIsLogged) {
    enqueue_popular_refusal();
    const auto refused = popular_searches(*engine, std::nullopt, Store::apple, "us", "fit");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "rate_limited");
    EXPECT_EQ(popular_terms().size(), 1u);

    enqueue_popular_hints({"fit"});
    enqueue_popular_hints({"fit app"});
    enqueue_popular_refusal();
    enqueue_remaining_empty(3);
    testkit::LogCapture logs;
    const auto got = popular_searches(*engine, std::nullopt, Store::apple, "us", "fit");
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->searches.size(), 2u);
    EXPECT_EQ(logs.with_message("hint request skipped").size(), 1u);
}

TEST_F(PopularSearchesTest, UnknownMarketsAndBadProjectIdsAreInvalidInput) {
    const auto unknown = popular_searches(*engine, std::nullopt, Store::apple, "zz", "fit");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "unknown market \"zz\"");

    enqueue_remaining_empty(0);
    const auto bad = popular_searches(*engine, "abc", Store::apple, "us", "fit");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, "invalid_input");
}

TEST(PopularSearchesMerge, KeepsFirstPlacesAndAtMostSixty) {
    std::vector<std::string> many;
    for (int i = 0; i < 70; ++i) many.push_back("p" + std::to_string(i));
    const auto merged = unique_phrases({{" A ", "b", ""}, {"a", "B", "c"}, many});
    ASSERT_EQ(merged.size(), 60u);
    EXPECT_EQ((std::vector<std::string>(merged.begin(), merged.begin() + 4)),
              (std::vector<std::string>{"a", "b", "c", "p0"}));
}

}  // namespace
}  // namespace vorlaquin::engine::testing
