#include <gtest/gtest.h>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/storage/keywords.hpp"

namespace vorlaquin::engine {
namespace {

using testing::make_engine;
using testing::memory_db;
using Texts = std::vector<std::string>;

// ---- the listing fields of a publish

TEST(ListingFieldsCheck, PassesKnownNamesAndRefusesTheFirstUnknownOneExactly) {
    struct Case {
        std::optional<Texts> fields;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {Texts{"title", "whats_new"}, std::nullopt},
        {Texts{"title", "name", "other"}, "unknown field 'name'"},
        {Texts{"Title"}, "unknown field 'Title'"},
        {Texts{"subtitle", "keywords", "description", "short_description", "promotional_text",
               "marketing_url", "support_url", "privacy_url", "contact_email"},
         std::nullopt},
        {Texts{}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    const std::optional<Texts> locales = Texts{"any thing", ""};
    for (const auto& c : cases) {
        const auto got = check_listing_fields(locales, c.fields);
        if (c.refusal) {
            ASSERT_FALSE(got) << *c.refusal;
            EXPECT_EQ(got.error(), api_error("invalid_input", *c.refusal));
        } else {
            ASSERT_TRUE(got) << got.error().message;
            EXPECT_EQ(got->first, locales);
            EXPECT_EQ(got->second, c.fields);
        }
    }
}

TEST(ListingTitle, IsTheTitleOfAStoredListingOnly) {
    EXPECT_EQ(listing_title(std::nullopt), std::nullopt);
    EXPECT_EQ(listing_title(rules::Listing{.locale = "en-US", .subtitle = "Sub"}), std::nullopt);
    EXPECT_EQ(listing_title(rules::Listing{.locale = "en-US", .title = "Notes"}), "Notes");
}

// ---- keywords, progress and enqueue

class ProjectServicesTest : public ::testing::Test {
  protected:
    std::shared_ptr<Engine> engine_ = make_engine(memory_db(), {});
};

TEST_F(ProjectServicesTest, ProjectKeywordsComeInIdOrderHiddenOnesIncluded) {
    const auto job = testing::start_running_job(*engine_, "7");
    const auto project = testing::read_job_row(*engine_, job).project_id.value();
    auto none = load_project_keywords(*engine_, project);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    const UtcTime now = engine_->clock().now();
    ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) -> storage::Status {
        for (const char* label : {"zebra", "apple"}) {
            const auto row = VQ_TRY(storage::insert_keyword(
                conn, project, label, storage::KeywordSource::manual, storage::Section::idea, now));
            if (std::string_view(label) == "zebra") {
                VQ_TRY(storage::set_keyword_hidden(conn, row.id, true, now));
            }
        }
        return {};
    }));
    auto rows = load_project_keywords(*engine_, project);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].label, "zebra");
    EXPECT_TRUE((*rows)[0].hidden);
    EXPECT_EQ((*rows)[1].label, "apple");
    EXPECT_TRUE(load_project_keywords(*engine_, project + 100)->empty());
}

TEST_F(ProjectServicesTest, ProgressRaisesTheTotalAndShowsTheWarningOrNothing) {
    const auto id = testing::start_running_job(*engine_);
    JobContext ctx(*engine_, id, {});
    ASSERT_TRUE(set_job_progress(ctx, 5, 3, "Checking us"));
    JobRow row = testing::read_job_row(*engine_, id);
    EXPECT_EQ(row.done_units, 5u);
    EXPECT_EQ(row.total_units, 5u);
    EXPECT_EQ(row.message, "Checking us");

    ASSERT_TRUE(set_job_progress(ctx, 6, 9));
    EXPECT_EQ(testing::read_job_row(*engine_, id).message, std::nullopt) << "no note, no warning";

    ASSERT_TRUE(job_warn(ctx, "2 markets skipped"));
    auto rx = engine_->subscribe();
    ASSERT_TRUE(set_job_progress(ctx, 7, 9));
    row = testing::read_job_row(*engine_, id);
    EXPECT_EQ(row.message, "2 markets skipped");
    EXPECT_EQ(row.done_units, 7u);
    const auto events = testing::job_events(rx, id);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "2 markets skipped");
}

TEST_F(ProjectServicesTest, ProgressOutsideAJobWritesNothingButAStopStillEndsIt) {
    JobContext outside(*engine_, std::nullopt, {});
    auto rx = engine_->subscribe();
    EXPECT_TRUE(set_job_progress(outside, 1, 2, "ignored"));
    EXPECT_TRUE(rx.try_recv().empty());

    std::stop_source stop;
    stop.request_stop();
    JobContext stopped(*engine_, std::nullopt, stop.get_token());
    EXPECT_EQ(set_job_progress(stopped, 1, 2).error(), cancelled_error());
}

TEST_F(ProjectServicesTest, ProgressOfAStoppedJobIsAConflictAndKeepsTheRow) {
    const auto id = testing::start_running_job(*engine_);
    JobContext ctx(*engine_, id, {});
    ASSERT_TRUE(set_job_progress(ctx, 1, 4, "Reading"));
    ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
        return storage::finish_job(conn, id, JobState::cancelled, std::nullopt,
                                   engine_->clock().now());
    }));
    const auto got = set_job_progress(ctx, 2, 4, "later");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), api_error("conflict", "job " + std::to_string(id) + " is cancelled"));
    const JobRow row = testing::read_job_row(*engine_, id);
    EXPECT_EQ(row.done_units, 1u);
    EXPECT_EQ(row.message, "Reading");
}

TEST_F(ProjectServicesTest, EnqueueQueuesTwinsAsManualJobs) {
    const auto job = testing::start_running_job(*engine_, "8");
    const auto project = testing::read_job_row(*engine_, job).project_id.value();
    const JobTask task{tasks::RefreshListing{project}};
    auto first = enqueue_job(*engine_, task);
    auto second = enqueue_job(*engine_, task);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    for (const JobRow& row : {*first, *second}) {
        EXPECT_EQ(row.state, JobState::queued);
        EXPECT_TRUE(row.manual);
        EXPECT_EQ(row.priority, 0);
        EXPECT_EQ(row.kind, job_row_kind(task));
    }
}

}  // namespace
}  // namespace vorlaquin::engine
