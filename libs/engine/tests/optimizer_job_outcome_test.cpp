#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/job_outcome.hpp"
#include "vorlaquin/storage/jobs.hpp"

namespace vorlaquin::engine {
namespace {

TEST(OptimizerOutcome, TheBusyStepIsLeftAndTheLastErrorFollowsTheResult) {
    const ApiStatus ok;
    const ApiStatus failed = unexpected(api_error(codes::store_error, "store down"));
    const ApiStatus stopped = unexpected(api_error(codes::cancelled, "stopped"));
    const OptimizerRunError earlier{OptimizerRunKind::localize, "earlier", "2026-01-01T00:00:00Z"};
    struct Case {
        OptimizerStep step;
        bool has_option;
        std::optional<LocaleStatus> draft;
        OptimizerRunKind kind;
        const ApiStatus* result;
        OptimizerStep expected_step;
        std::optional<std::string> expected_error;  // message, none for absent
    };
    const Case cases[] = {
        {OptimizerStep::scouting, false, {}, OptimizerRunKind::start, &failed, OptimizerStep::idle,
         "store down"},
        {OptimizerStep::scouting, true, {}, OptimizerRunKind::more, &ok, OptimizerStep::options,
         std::nullopt},
        {OptimizerStep::localizing, false, LocaleStatus::edited, OptimizerRunKind::localize, &stopped,
         OptimizerStep::ready, "earlier"},
        {OptimizerStep::localizing, false, LocaleStatus::pending, OptimizerRunKind::localize, &ok,
         OptimizerStep::chosen, "earlier"},
        {OptimizerStep::chosen, true, {}, OptimizerRunKind::start, &failed, OptimizerStep::chosen,
         "store down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        OptimizerDoc doc = fresh_optimizer_doc(1, Store::apple);
        doc.state.step = c.step;
        doc.state.last_error = earlier;
        if (c.has_option) doc.state.options.emplace_back();
        if (c.draft) {
            doc.state.locales.emplace_back();
            doc.state.locales.back().status = *c.draft;
        }
        apply_optimizer_outcome(doc, c.kind, *c.result, "2026-12-18T04:00:00Z");
        EXPECT_EQ(doc.state.step, c.expected_step);
        ASSERT_EQ(doc.state.last_error.has_value(), c.expected_error.has_value());
        if (c.expected_error) {
            EXPECT_EQ(doc.state.last_error->message, *c.expected_error);
            if (*c.expected_error != "earlier") {
                EXPECT_EQ(doc.state.last_error->kind, c.kind);
                EXPECT_EQ(doc.state.last_error->at, "2026-12-18T04:00:00Z");
            }
        }
    }
}

class OptimizerEngineTest : public testing::EngineFixture {
  protected:
    std::vector<storage::JobRow> reviews() {
        auto active = db([](storage::Connection& conn) { return storage::list_active_jobs(conn); });
        std::erase_if(active, [](const auto& row) {
            return row.payload.value_or("").find("\"optimizer_review\"") == std::string::npos;
        });
        return active;
    }
};

TEST_F(OptimizerEngineTest, OnlyAQueuedReviewOfTheSameProjectIsATwin) {
    const auto project = add_project("Mine", "100");
    const auto other = add_project("Other", "200");
    queue_final_review(*engine_, project, {ReviewPart::copy});
    queue_final_review(*engine_, project, {ReviewPart::names, ReviewPart::keywords});
    queue_final_review(*engine_, other, {ReviewPart::copy});
    auto queued = reviews();
    ASSERT_EQ(queued.size(), 2U);
    EXPECT_NE(queued[0].payload->find("\"copy\""), std::string::npos);

    // Once the review runs, the next one waits behind it.
    db([&](storage::Connection& conn) { return storage::start_job(conn, queued[0].id, clock_->now()); });
    queue_final_review(*engine_, project, {ReviewPart::copy});
    EXPECT_EQ(reviews().size(), 3U);
}

TEST_F(OptimizerEngineTest, TheOutcomeIsWrittenAsTheNextRevision) {
    const auto project = add_project("Mine", "100");
    ASSERT_TRUE(update_optimizer_doc_with(*engine_, project, [](OptimizerDoc& doc) -> ApiStatus {
        doc.state.step = OptimizerStep::scouting;
        return {};
    }));
    record_optimizer_outcome(*engine_, project, OptimizerRunKind::start,
                             unexpected(api_error(codes::store_error, "store down")));
    const auto doc = load_optimizer_doc(*engine_, project);
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_EQ(doc->state.step, OptimizerStep::idle);
    ASSERT_TRUE(doc->state.last_error);
    EXPECT_EQ(doc->state.last_error->kind, OptimizerRunKind::start);
    EXPECT_EQ(doc->state.last_error->message, "store down");
    EXPECT_EQ(doc->state.last_error->at.size(), 20U);
}

}  // namespace
}  // namespace vorlaquin::engine

#include "vorlaquin/engine/optimizer/view.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"

namespace vorlaquin::engine {
namespace {

TEST_F(OptimizerEngineTest, TheViewSettlesTheRecommendationAndNeverWrites) {
    const auto project = add_project("Mine", "100");
    ASSERT_TRUE(update_optimizer_doc_with(*engine_, project, [](OptimizerDoc& doc) -> ApiStatus {
        doc.state.step = OptimizerStep::options;
        doc.state.main_locale = "en-US";
        doc.state.current.locale = "en-US";
        doc.state.current.title = "Photo Editor";
        doc.measured = {{"photo editor", 60, 30, std::nullopt, std::nullopt}};
        ListingOption worse;
        worse.id = "opt-1";
        worse.label = "Option 1";
        worse.recommended = true;
        worse.listing.locale = "en-US";
        worse.listing.title = "Camera";
        doc.state.options = {worse};
        doc.state.rationale = "Option 1 is the one. I recommend option 1.";
        return {};
    }));
    const auto revision = [&] {
        return db([&](storage::Connection& conn) {
                   return storage::read_optimizer_state(conn, project);
               })->revision;
    };
    const auto before = revision();
    const auto view = build_optimizer_view(*engine_, std::to_string(project));
    ASSERT_TRUE(view) << view.error().message;
    ASSERT_EQ(view->options.size(), 1U);
    EXPECT_FALSE(view->options[0].recommended) << "it loses the reach of the current title";
    ASSERT_TRUE(view->verdict);
    EXPECT_TRUE(view->verdict->starts_with("Keep your current listing.")) << *view->verdict;
    EXPECT_EQ(view->rationale, *view->verdict + "\n\nOption 1 is the one.");
    EXPECT_EQ(view->copy.target_phrases, std::vector<std::string>{"photo editor"});
    EXPECT_EQ(revision(), before);

    EXPECT_EQ(build_optimizer_view(*engine_, "x").error().code, codes::invalid_input);
}

}  // namespace
}  // namespace vorlaquin::engine
