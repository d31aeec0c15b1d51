// The copy rewrite against a scripted AI: the texts it stores and marks, its repair round and the
// fields a store lacks.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "fake_store_fixture.hpp"
#include "jobs_test_support.hpp"
#include "vorlaquin/engine/optimizer/copy_run.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {
namespace {

using nlohmann::json;

using CopyRunScriptedAi = testing::ScriptedAnswers;

class CopyRunTest : public testing::FakeStoreFixture {
  protected:
    void configure(EngineConfig& config) override { config.preset_ai_provider = ai_; }

    // A project whose optimizer started in en-US, holding the given copy section.
    std::int64_t started_project(Store store, ListingCopy copy) {
        EXPECT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", {{"aiProvider", "codex"}},
                                         clock->now());
        }));
        const auto project = add_tracked_project(store, {"us"}, {"alpha"});
        const auto started = update_optimizer_doc_with(*engine, project, [&](OptimizerDoc& doc) {
            doc.state.main_locale = "en-US";
            doc.state.main_market = "us";
            doc.state.current.title = "Alpha App";
            doc.state.current.description = "Old description";
            doc.state.copy = std::move(copy);
            return ApiStatus{};
        });
        EXPECT_TRUE(started) << started.error().message;
        return project;
    }

    // Runs the engine's installed `optimizer_copy` body, as the job pump does.
    ApiStatus run_copy_job(tasks::OptimizerCopy task) {
        JobContext ctx = job();
        return engine->job_body(JobTask{tasks::OptimizerCopy{}}.index())(*engine, ctx,
                                                                         JobTask{std::move(task)});
    }

    // The payloads of the queued final reviews.
    std::vector<std::string> queued_reviews() {
        std::vector<std::string> out;
        const auto active =
            with_db(*engine, [](storage::Connection& conn) { return storage::list_active_jobs(conn); });
        EXPECT_TRUE(active);
        for (const auto& row : active.value_or(std::vector<storage::JobRow>{})) {
            const std::string payload = row.payload.value_or("");
            if (payload.find("\"optimizer_review\"") != std::string::npos) out.push_back(payload);
        }
        return out;
    }

    std::shared_ptr<CopyRunScriptedAi> ai_ = std::make_shared<CopyRunScriptedAi>();
};

TEST_F(CopyRunTest, AppStoreWritesBothTextsAfterOneRepairAndMarksThemForPublishing) {
    ListingCopy copy;
    copy.target_phrases = {"alpha"};
    const auto project = started_project(Store::apple, copy);
    ai_->answers = {
        json{{"description", std::string(4001, 'x')}, {"promotional_text", "Try alpha"}, {"rationale", "r"}},
        json{{"description", "  Alpha helps you every day.  "},
             {"promotional_text", "Try alpha now"},
             {"rationale", "  "}},
    };

    const auto result = run_copy_job({project, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(result) << result.error().message;
    const auto reviews = queued_reviews();
    ASSERT_EQ(reviews.size(), 1U);
    EXPECT_NE(reviews[0].find("\"copy\""), std::string::npos) << reviews[0];

    ASSERT_EQ(ai_->requests.size(), 2U);  // the over-long first answer was sent back once
    EXPECT_NE(ai_->requests[1].prompt.find("4000"), std::string::npos);
    const auto doc = load_optimizer_doc(*engine, project);
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_EQ(doc->state.copy.description, "Alpha helps you every day.");
    EXPECT_EQ(doc->state.copy.promotional_text, "Try alpha now");
    EXPECT_FALSE(doc->state.copy.rationale.has_value());
    EXPECT_TRUE(doc->state.copy.publish_description);
    EXPECT_TRUE(doc->state.copy.publish_promotional_text);
    EXPECT_EQ(doc->state.copy.target_phrases, (std::vector<std::string>{"alpha"}));
}

TEST_F(CopyRunTest, AHeldDescriptionIsWrittenButNotMarkedAndAnEditMeanwhileIsKept) {
    ListingCopy copy;
    copy.description_held = true;
    copy.promotional_text = "Owner promo";
    const auto project = started_project(Store::apple, copy);
    ai_->answers = {json{{"description", "Alpha for everyone."}, {"rationale", "Clearer."}}};
    // The owner edits the promotional text while the AI writes the description.
    ai_->while_asked = [&] {
        ASSERT_TRUE(update_optimizer_doc_with(*engine, project, [](OptimizerDoc& doc) {
            doc.state.copy.promotional_text = "Owner promo, edited";
            return ApiStatus{};
        }));
    };

    const auto result = run_copy_rewrite(
        job(), {project, std::vector<CopyField>{CopyField::description}, std::nullopt, std::nullopt});
    ASSERT_TRUE(result) << result.error().message;

    const auto doc = load_optimizer_doc(*engine, project);
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_EQ(doc->state.copy.description, "Alpha for everyone.");
    EXPECT_FALSE(doc->state.copy.publish_description);
    EXPECT_EQ(doc->state.copy.promotional_text, "Owner promo, edited");
    EXPECT_EQ(doc->state.copy.rationale, "Clearer.");
}

TEST_F(CopyRunTest, GooglePlayHasNoPromotionalTextToAskFor) {
    const auto project = started_project(Store::google, {});
    const auto result = run_copy_job(
        {project, std::vector<CopyField>{CopyField::promotional_text}, std::nullopt, std::nullopt});
    ASSERT_FALSE(result);
    EXPECT_TRUE(queued_reviews().empty());
    EXPECT_EQ(result.error().code, codes::invalid_input);
    EXPECT_EQ(result.error().message, "Google listings have no promotional text");
    EXPECT_TRUE(ai_->requests.empty());
}

}  // namespace
}  // namespace vorlaquin::engine
