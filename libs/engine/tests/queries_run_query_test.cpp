// The periphery queries through the query method frame, over a fake store on 127.0.0.1: each
// method reaches its engine query and answers in the IPC form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

// An iTunes search answer of `count` apps.
std::string run_query_search_answer(int count) {
    nlohmann::json results = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        results.push_back({{"wrapperType", "software"},
                           {"kind", "software"},
                           {"trackId", 2000 + i},
                           {"trackName", "App " + std::to_string(i)},
                           {"trackViewUrl",
                            "https://apps.apple.com/us/app/id" + std::to_string(2000 + i)}});
    }
    return nlohmann::json{{"resultCount", results.size()}, {"results", results}}.dump();
}

class RunQueryPeripheryTest : public FakeStoreFixture {};

TEST_F(RunQueryPeripheryTest, SearchStoreBoundsTheLimit) {
    const std::pair<int, std::size_t> cases[] = {{0, 1}, {500, 200}};
    for (const auto& [limit, given] : cases) {
        server.enqueue("GET", "/itunes-host/search",
                       testkit::fake_json(run_query_search_answer(250)));
        const auto got = run_query(
            *engine, "search_store",
            {{"store", "apple"}, {"term", "fitness"}, {"country", "us"}, {"limit", limit}});
        ASSERT_TRUE(got) << got.error().message;
        ASSERT_EQ(got->size(), given) << limit;
        EXPECT_EQ((*got)[0]["id"], "2000");
    }
}

TEST_F(RunQueryPeripheryTest, PopularSearchesAsksEightHintTermsAndAFirstRefusalFails) {
    for (int i = 0; i < 8; ++i) {
        server.enqueue("GET", kFakeAppleHintsPath,
                       testkit::fake_text(200, fake_apple_hints_answer({"fit app"})));
    }
    const auto got = run_query(*engine, "popular_searches",
                               {{"store", "apple"}, {"country", "us"}, {"seed", " Fit "}});
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ((*got)["seed"], "fit");
    EXPECT_EQ(server.requests_to(kFakeAppleHintsPath).size(), 8u);

    server.enqueue("GET", kFakeAppleHintsPath, testkit::fake_text(429, "slow down"));
    const auto refused = run_query(*engine, "popular_searches",
                                   {{"store", "apple"}, {"country", "us"}, {"seed", "fit"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "rate_limited");
}

TEST_F(RunQueryPeripheryTest, PopularSearchesLogsARefusalAfterTheFirstTerm) {
    const std::vector<std::vector<std::string>> answers = {{"fit"}, {"fit app"}, {}, {},
                                                           {},      {},          {}, {}};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        server.enqueue("GET", kFakeAppleHintsPath,
                       i == 2 ? testkit::fake_text(429, "slow down")
                              : testkit::fake_text(200, fake_apple_hints_answer(answers[i])));
    }
    testkit::LogCapture logs;
    const auto got = run_query(*engine, "popular_searches",
                               {{"store", "apple"}, {"country", "us"}, {"seed", "fit"}});
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(server.requests_to(kFakeAppleHintsPath).size(), 8u);
    ASSERT_EQ((*got)["searches"].size(), 2u);
    EXPECT_EQ((*got)["searches"][1]["phrase"], "fit app");
    EXPECT_EQ(logs.with_message("hint request skipped").size(), 1u);
}

TEST_F(RunQueryPeripheryTest, QueriesWithoutNetworkAnswerFromTheDatabase) {
    const auto statuses = run_query(*engine, "popularity_status", nlohmann::json::object());
    ASSERT_TRUE(statuses) << statuses.error().message;
    ASSERT_EQ(statuses->size(), 3u);
    EXPECT_EQ((*statuses)[0]["source"], "apple_ads");

    const auto calibration = run_query(*engine, "volume_calibration", nlohmann::json::object());
    ASSERT_TRUE(calibration) << calibration.error().message;
    EXPECT_EQ((*calibration)["pairs"], 0);
    EXPECT_TRUE((*calibration)["spearman"].is_null());

    const auto apps = run_query(*engine, "console_apps", {{"store", "google"}});
    ASSERT_TRUE(apps) << apps.error().message;
    EXPECT_EQ(*apps, nlohmann::json::array());

    const std::int64_t project = add_tracked_project(Store::google, {"us"}, {"notes"});
    const auto next = run_query(*engine, "next_version", {{"projectId", std::to_string(project)}});
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_EQ((*next)["suggested"], "");

    const auto terms = run_query(*engine, "get_search_terms",
                                 {{"projectId", std::to_string(project)}, {"days", 14}});
    ASSERT_FALSE(terms);
    EXPECT_EQ(terms.error().message, "Pick 7, 30 or 90 days.");
    EXPECT_TRUE(server.requests().empty()) << "none of these asks a store";
}

}  // namespace
}  // namespace vorlaquin::engine::testing
