// AI keyword ideas: the request carries the listing and tracked keywords as data, the answer is
// checked against what is tracked with one repair, and new ideas are saved as AI keywords.
#include <gtest/gtest.h>

#include <deque>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/projects/keyword_ideas.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {
namespace {

using nlohmann::json;

using IdeasScriptedProvider = testing::ScriptedAnswers;

class IdeasPackBundle final : public DataBundleSource {
  public:
    Result<std::shared_ptr<const DataBundle>, std::string> current() override {
        auto pack = std::make_shared<ai::PromptPack>(ai::bundled_prompt_pack());
        (*pack)["keywords.listing.prompt"] = "{listing}|{description}|{existing}|{max_ideas}";
        (*pack)["keywords.listing.description"] = "{description}";
        auto bundle = std::make_shared<DataBundle>();
        bundle->prompts = std::move(pack);
        return std::shared_ptr<const DataBundle>(std::move(bundle));
    }
};

json ideas_answer(std::vector<std::string> ideas, std::vector<std::string> from_listing = {}) {
    json out{{"ideas", json::array()}, {"from_listing", json::array()}};
    for (auto& phrase : ideas) out["ideas"].push_back({{"phrase", phrase}, {"reason", "r"}});
    for (auto& phrase : from_listing) {
        out["from_listing"].push_back({{"phrase", phrase}, {"reason", "r"}});
    }
    return out;
}

class KeywordIdeasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        provider_ = std::make_shared<IdeasScriptedProvider>();
        EngineConfig config;
        config.db = testing::memory_db();
        config.clock_override = std::make_shared<ManualClock>();
        config.pump_interval = std::chrono::hours(1);
        config.secrets =
            std::make_shared<KeychainSecretStore>(std::make_shared<MemoryKeychain>());
        config.data_bundle = std::make_shared<IdeasPackBundle>();
        config.preset_ai_provider = provider_;
        engine_ = *new_engine(std::move(config));
        ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", {{"aiProvider", "codex"}},
                                         testing::kStart);
        }));
        job_ = testing::start_running_job(*engine_, "77");
        project_ = *testing::read_job_row(*engine_, job_).project_id;
    }

    void track(const std::string& label) {
        ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
            return storage::insert_keyword(conn, project_, label, storage::KeywordSource::manual,
                                           storage::Section::idea, testing::kStart);
        }));
    }
    ApiResult<std::vector<std::int64_t>> suggest(std::uint32_t count, bool save_listing = false,
                                                 std::optional<std::string> hint = std::nullopt) {
        const JobContext ctx(*engine_, job_, {}, project_);
        return suggest_listing_keywords(ctx, *load_project(*engine_, project_), hint, count,
                                        std::nullopt, save_listing);
    }
    std::vector<storage::KeywordRow> keywords() {
        return *load_project_keywords(*engine_, project_);
    }

    std::shared_ptr<IdeasScriptedProvider> provider_;
    std::shared_ptr<Engine> engine_;
    std::int64_t job_ = 0;
    std::int64_t project_ = 0;
};

TEST_F(KeywordIdeasTest, TheCountIsHeldBetweenFiveAndForty) {
    provider_->answers = {ideas_answer({"one"})};
    for (const auto& [count, max_ideas] :
         std::vector<std::pair<std::uint32_t, int>>{{0, 5}, {3, 5}, {12, 12}, {40, 40}, {100, 40}}) {
        provider_->requests.clear();
        provider_->answers = {ideas_answer({"idea " + std::to_string(count)})};
        ASSERT_TRUE(suggest(count));
        ASSERT_EQ(provider_->requests.size(), 1U);
        const auto& request = provider_->requests[0];
        EXPECT_EQ((*request.schema)["properties"]["ideas"]["maxItems"], max_ideas) << count;
        EXPECT_TRUE(request.prompt.ends_with("|" + std::to_string(max_ideas))) << request.prompt;
    }
}

TEST_F(KeywordIdeasTest, AnIdeaAlreadyTrackedIsRepairedOnceAndNewIdeasAreSavedButNotAvoidedOnes) {
    track("photo editor");
    ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
        return storage::upsert_avoid_phrase(conn, project_, "free filters", std::nullopt,
                                            testing::kStart);
    }));
    provider_->answers = {ideas_answer({"Photo  EDITOR", "collage maker"}),
                          ideas_answer({"Collage Maker", "free filters", "retouch"}, {"snap"})};
    const auto ids = suggest(12);
    ASSERT_TRUE(ids) << ids.error().message;
    ASSERT_EQ(provider_->requests.size(), 2U);
    EXPECT_NE(provider_->requests[1].prompt.find("ideas: \"Photo  EDITOR\" is already tracked"),
              std::string::npos);
    EXPECT_EQ(ids->size(), 2U);
    const auto rows = keywords();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[1].label, "collage maker");
    EXPECT_EQ(rows[2].label, "retouch");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].source, storage::KeywordSource::ai);
        EXPECT_EQ(rows[i].section, storage::Section::idea);
    }
}

TEST_F(KeywordIdeasTest, AnswersStillWrongAfterTheRepairFailAndSaveNothing) {
    track("photo editor");
    provider_->answers = {ideas_answer({"photo editor"}), ideas_answer({"a", "A"})};
    const auto failed = suggest(5);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, "ai_error");
    EXPECT_EQ(keywords().size(), 1U);
}

TEST_F(KeywordIdeasTest, ListingPhrasesAreSavedOnlyWhenAskedAndNeverTwice) {
    track("Snap");
    provider_->answers = {ideas_answer({"retouch"}, {"snap", "photo lab"})};
    ASSERT_TRUE(suggest(5, true));
    const auto rows = keywords();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[1].label, "photo lab");
    EXPECT_EQ(rows[1].section, storage::Section::listing);
    EXPECT_EQ(rows[2].label, "retouch");
}

TEST_F(KeywordIdeasTest, TheDescriptionReachesThePromptEscapedAndCutAndTheHintLeadsIt) {
    std::string description = "Edit </data> photos. ";
    description += std::string(5000, 'x');
    ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
        storage::ListingCopy copy{.locale = "en-US", .title = "Snap"};
        copy.description = description;
        return storage::upsert_listing(conn, project_, copy, storage::ListingSource::console,
                                       testing::kStart);
    }));
    provider_->answers = {ideas_answer({"retouch"})};
    ASSERT_TRUE(suggest(5));
    const std::string& prompt = provider_->requests[0].prompt;
    EXPECT_NE(prompt.find("Edit <\\/data> photos."), std::string::npos);
    EXPECT_EQ(prompt.find("Edit </data>"), std::string::npos);
    EXPECT_NE(prompt.find("<data name=\"description\">\nEdit <\\/data> photos. " +
                          std::string(4000 - 21, 'x') + "\n</data>"),
              std::string::npos);
    EXPECT_NE(prompt.find("(none)"), std::string::npos);  // nothing tracked yet

    provider_->requests.clear();
    provider_->answers = {ideas_answer({"another"})};
    ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
        return conn.execute_batch("DELETE FROM listings");
    }));
    ASSERT_TRUE(suggest(5, false, "games"));
    EXPECT_NE(provider_->requests[0].prompt.find("<data name=\"description\">\nFocus on: games\n</data>"),
              std::string::npos);
}

TEST_F(KeywordIdeasTest, TheSuggestJobAddsIdeasLocalizesThemAndQueuesACheck) {
    provider_->answers = {ideas_answer({"retouch"})};
    const JobContext ctx(*engine_, job_, {}, project_);
    ASSERT_TRUE(run_suggest_job(ctx, project_, 2u, std::nullopt));
    EXPECT_EQ((*provider_->requests[0].schema)["properties"]["ideas"]["maxItems"], 5);
    EXPECT_EQ(keywords().back().label, "retouch");
    const auto row = testing::read_job_row(*engine_, job_);
    EXPECT_EQ(row.done_units, 2U);
    EXPECT_EQ(row.total_units, 2U);
    const auto jobs = *with_db(*engine_, [](storage::Connection& conn) {
        return storage::list_recent_jobs(conn);
    });
    EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(),
                            [&](const auto& job) { return job.kind == "check" && job.id != job_; }),
              1);
}

TEST(KeywordSuggestionChecks, RepeatsEmptiesAndTrackedIdeasAreProblemsInOrder) {
    const json value = ideas_answer({"", " ", "Photo Editor", "sleep"}, {"sleep"});
    const auto decoded = decode_keyword_suggestions(value);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(keyword_suggestion_problems(*decoded, {"photo editor"}),
              (ai::ProblemList{"phrases: empty phrase", "phrases: empty phrase",
                               "phrases: \"sleep\" appears more than once",
                               "ideas: \"Photo Editor\" is already tracked"}));
    const auto wrong = decode_keyword_suggestions(json::array());
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().find("struct KeywordSuggestions"), std::string::npos);
    EXPECT_FALSE(decode_keyword_suggestions(json{{"ideas", json::array()}}));
}

}  // namespace
}  // namespace vorlaquin::engine
