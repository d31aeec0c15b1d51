// The options runs end to end against the fake store and a scripted AI, and the compose run's
// guard and recommendation rules on options in memory.
#include <gtest/gtest.h>

#include <mutex>

#include "fake_store_fixture.hpp"
#include "jobs_test_support.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/compose_run.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/start_run.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {
namespace {

using nlohmann::json;

using StartRunScriptedAi = testing::ScriptedAnswers;

json start_run_option(const std::string& title, const std::string& subtitle,
                      const std::string& keywords) {
    return {{"draft", {{"title", title}, {"subtitle", subtitle}, {"keywords", keywords}}},
            {"target_phrases", {"alpha"}},
            {"summary", "why " + title}};
}

class StartRunTest : public testing::FakeStoreFixture {
  protected:
    void configure(EngineConfig& config) override { config.preset_ai_provider = ai_; }

    std::shared_ptr<StartRunScriptedAi> ai_ = std::make_shared<StartRunScriptedAi>();
};

TEST_F(StartRunTest, MeasuresScoutsAndComposesIntoTheDocument) {
    ASSERT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
        return storage::save_setting(conn, "app.settings", {{"aiProvider", "codex"}}, clock->now());
    }));
    const auto project = add_tracked_project(Store::apple, {"us"}, {"alpha", "beta"});
    db([&](storage::Connection& conn) {
        return storage::upsert_avoid_phrase(conn, project, "avoided", std::nullopt, clock->now());
    });
    server.set_default("GET", testing::kFakeAppleSearchPath,
                       testkit::fake_json(testing::fake_apple_search_answer({"1", "100", "2"})));
    server.set_default("GET", testing::kFakeAppleHintsPath,
                       testkit::fake_text(200, testing::fake_apple_hints_answer({})));
    ai_->answers = {
        json{{"phrases", {{{"phrase", "Gamma"}, {"reason", "r"}}, {{"phrase", "avoided"}, {"reason", "r"}}}}},
        json{{"options",
              {start_run_option("Mine: Alpha", "Beta tools", "gamma"),
               start_run_option("Mine: Beta", "Alpha tools", "gamma"),
               start_run_option("Mine: Gamma", "Alpha beta", "tools")}},
             {"recommended", 0},
             {"rationale", "Option 1 covers alpha."}},
    };

    const auto result = run_optimizer_start(job(), {project, "en-US", std::nullopt, std::nullopt});
    ASSERT_TRUE(result) << result.error().message;

    // The tracked phrases are measured first, then the scout ideas without the avoided one.
    std::vector<std::string> searched;
    for (const auto& request : server.requests_to(testing::kFakeAppleSearchPath)) {
        searched.push_back(request.query());
    }
    EXPECT_EQ(searched.size(), 3U);
    for (const auto& q : searched) EXPECT_EQ(q.find("avoided"), std::string::npos) << q;

    const auto doc = load_optimizer_doc(*engine, project);
    ASSERT_TRUE(doc) << doc.error().message;
    std::vector<std::string> measured;
    for (const auto& m : doc->measured) measured.push_back(m.phrase);
    EXPECT_EQ(measured, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(doc->measured[0].rank, 2U);
    EXPECT_EQ(doc->state.step, OptimizerStep::options);
    EXPECT_EQ(doc->state.main_locale, "en-US");
    EXPECT_EQ(doc->state.main_market, "us");
    EXPECT_EQ(doc->state.options.size(), 3U);
    EXPECT_EQ(doc->state.options[0].id, "opt-1");
    EXPECT_EQ(doc->state.options[0].rationale, "why Mine: Alpha");
    EXPECT_EQ(doc->next_option, 4U);
    EXPECT_TRUE(doc->winnability.has_value());

    // The scout saw the measured tracked phrases and asked for 15 ideas at most.
    ASSERT_GE(ai_->requests.size(), 2U);
    EXPECT_NE(ai_->requests[0].prompt.find("alpha"), std::string::npos);
}

ListingOption start_run_listing_option(double reach, double delta, std::optional<double> expected = {},
                                       std::optional<double> expected_delta = {}) {
    ListingOption option;
    option.reach = reach;
    option.reach_delta = delta;
    option.expected_reach = expected;
    option.expected_reach_delta = expected_delta;
    return option;
}

TEST(ComposeRunRules, TheAiPickStaysUnlessTheBestIsClearlyBetterOrItLosesReach) {
    struct Case {
        std::vector<ListingOption> options;
        std::optional<std::size_t> ai_pick;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {{start_run_listing_option(100, 1), start_run_listing_option(109, 1)}, 0, 0},
        {{start_run_listing_option(100, 1), start_run_listing_option(111, 1)}, 0, 1},
        {{start_run_listing_option(100, -3), start_run_listing_option(90, 0)}, 0, 1},
        {{start_run_listing_option(100, -3), start_run_listing_option(90, -1)}, 0, std::nullopt},
        {{start_run_listing_option(50, 2), start_run_listing_option(50, 2)}, std::nullopt, 1},
        // The expected reach counts before the reach.
        {{start_run_listing_option(200, 5, 10, -1), start_run_listing_option(100, 1, 20, 2)}, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pick_composed_option(c.options, c.ai_pick), c.expected);
    }
    EXPECT_EQ(compose_wanted(0), 1U);
    EXPECT_EQ(compose_wanted(9), 5U);
    EXPECT_EQ(compose_wanted(3), 3U);
}

TEST(ComposeRunRules, APickThatLosesReachNamesTheDroppedPhrases) {
    ListingOption current = start_run_listing_option(40, 0);
    const auto phrase = [](std::string text, std::uint8_t volume, std::optional<std::uint8_t> chance,
                           CoverageField covered) {
        OptionPhrase p;
        p.phrase = std::move(text);
        p.volume = volume;
        p.chance = chance;
        p.covered_by = covered;
        return p;
    };
    current.phrases = {phrase("kept", 50, 90, CoverageField::title),
                       phrase("hopeless", 80, 9, CoverageField::title),
                       phrase("edge", 30, 10, CoverageField::subtitle),
                       phrase("plain", 20, std::nullopt, CoverageField::keywords),
                       phrase("never", 70, 50, CoverageField::none)};
    ListingOption pick = start_run_listing_option(37, -3);
    pick.phrases = {phrase("kept", 50, 90, CoverageField::title)};
    const std::vector<ListingOption> options{pick, start_run_listing_option(38.6, -1.4)};

    EXPECT_EQ(fewer_searches_problem(current, options, 0),
              "Your previous options reach fewer searches than the current listing (current reach "
              "40, best option 39). Every option must reach at least as many searches as the "
              "current listing. The recommended option dropped phrases the current listing already "
              "covers: \"plain\" (volume 20), \"edge\" (volume 30). Keep their words unless you "
              "replace them with phrases of more volume.");
    EXPECT_TRUE(fewer_searches_problem(current, options, 1).has_value());
    const std::vector<ListingOption> holding{start_run_listing_option(41, 1)};
    EXPECT_FALSE(fewer_searches_problem(current, holding, 0));
    EXPECT_FALSE(fewer_searches_problem(current, options, std::nullopt));
}

}  // namespace
}  // namespace vorlaquin::engine
