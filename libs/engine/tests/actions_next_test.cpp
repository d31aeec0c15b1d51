#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/actions/next_actions.hpp"
#include "vorlaquin/engine/actions/text_checks.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/rating_history.hpp"
#include "vorlaquin/storage/terms.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

class NextActionsTest : public testing::EngineFixture {
  protected:
    storage::ProjectRow next_project() {
        return db([&](storage::Connection& conn) -> storage::StorageResult<storage::ProjectRow> {
            auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine,
                                                "Snapix: Photo Editor", "us");
            row.store_app_id = "123";
            const auto id = VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
            VQ_TRY(storage::replace_project_markets(conn, id, {"us", "de"}));
            return storage::read_project(conn, id);
        });
    }
    void next_keyword(std::int64_t project, const std::string& label, storage::Section section,
                      bool hidden) {
        db([&](storage::Connection& conn) -> storage::Status {
            const auto kw = VQ_TRY(storage::insert_keyword(
                conn, project, label, storage::KeywordSource::manual, section, clock_->now()));
            VQ_TRY(storage::upsert_term(conn, kw.id, "us", label, storage::TermSource::verbatim,
                                        clock_->now()));
            if (hidden) VQ_TRY(storage::set_keyword_hidden(conn, kw.id, true, clock_->now()));
            return {};
        });
    }
    std::shared_ptr<const ProjectActions> next_of(const storage::ProjectRow& project) {
        auto got = project_next_actions(*engine_, project);
        EXPECT_TRUE(got.has_value()) << (got ? "" : got.error().message);
        return got ? *got : nullptr;
    }
};

TEST_F(NextActionsTest, MemoAnswersUntilItsInputsOrTheDriverChange) {
    const auto project = next_project();
    const auto first = next_of(project);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->inputs.app_key, "123");
    EXPECT_EQ(next_of(project), first);  // unchanged: a memo hit

    db([&](storage::Connection& conn) -> storage::Status {
        storage::ListingCopy copy;
        copy.locale = "en-US";
        copy.title = "Snapix: Photo Editor";
        VQ_TRY(storage::upsert_listing(conn, project.id, copy, storage::ListingSource::console,
                                       clock_->now()));
        return {};
    });
    const auto after_listing = next_of(project);
    EXPECT_NE(after_listing, first);
    ASSERT_EQ(after_listing->inputs.listing_findings.size(), 1u);
    EXPECT_TRUE(after_listing->inputs.listing_findings[0].primary);
    EXPECT_EQ(next_of(project), after_listing);

    save_settings({{"metricDriver", "popularity"}});
    EXPECT_NE(next_of(project), after_listing);

    const auto before_midnight = next_of(project);
    clock_->advance(std::chrono::hours(24));
    EXPECT_NE(next_of(project), before_midnight);
}

TEST_F(NextActionsTest, FailingReviewReadIsLoggedAndTheOtherInputsStay) {
    const auto project = next_project();
    db([&](storage::Connection& conn) -> storage::Status {
        VQ_TRY(storage::upsert_rating_history(conn, project.id, "us", utc_day(clock_->now()), 4.5f,
                                              120));
        return conn.execute_batch("ALTER TABLE store_reviews RENAME COLUMN author TO writer");
    });
    testkit::LogCapture logs;
    const auto actions = next_of(project);
    ASSERT_NE(actions, nullptr);
    const auto warned = logs.with_message("actions: could not read");
    ASSERT_EQ(warned.size(), 1u);
    ASSERT_NE(warned[0].field("what"), nullptr);
    EXPECT_EQ(*warned[0].field("what"), "reviews");
    EXPECT_EQ(*warned[0].field("project"), std::to_string(project.id));
    EXPECT_TRUE(actions->inputs.reviews.empty());
    ASSERT_EQ(actions->inputs.ratings.size(), 1u);
    EXPECT_DOUBLE_EQ(*actions->inputs.ratings[0].rating, 4.5);
    EXPECT_TRUE(actions->inputs.change_days.has_value());
}

TEST_F(NextActionsTest, MetricJsonHasTheThreeKeys) {
    rules::RuleInputs inputs;
    rules::PhraseRow row;
    row.country = "us";
    row.phrase = "photo editor";
    row.rank = 14;
    inputs.phrases.push_back(row);
    EXPECT_EQ(action_metric_json(inputs, "push_top10", "us", "photo editor"),
              R"({"label":"Rank","text":"#14","value":14})");
    EXPECT_EQ(action_metric_json(inputs, "push_top10", "us", "gone"), std::nullopt);
    EXPECT_EQ(action_metric_json(inputs, "no_such_rule", "us", "photo editor"), std::nullopt);
}

TEST_F(NextActionsTest, TextChecksLeaveHiddenAndIdeaKeywordsOut) {
    const auto project = next_project();
    next_keyword(project.id, "photo editor", storage::Section::listing, false);
    next_keyword(project.id, "collage maker", storage::Section::idea, false);
    next_keyword(project.id, "retro filter", storage::Section::listing, true);
    const std::vector<std::string> extra = {"Snapix", "  ", "Snapix Pro"};
    const auto inputs = text_check_inputs(*engine_, project, extra);
    EXPECT_EQ(inputs.phrases, std::vector<std::string>{"photo editor"});
    EXPECT_EQ(inputs.market_phrases.at("us"), std::vector<std::string>{"photo editor"});
    EXPECT_EQ(inputs.own_names,
              (std::vector<std::string>{"Snapix: Photo Editor", "Snapix", "Snapix Pro"}));
    EXPECT_EQ(inputs.claim_words.back(), "best");
    EXPECT_EQ(inputs.keyword_free_chars, 15u);

    std::vector<std::string> list = {"food scanner"};
    const std::vector<std::string> more = {"food scanner", "  ", "Food scanner", "Food scanner"};
    distinct_nonblank_phrases(list, more);
    EXPECT_EQ(list, (std::vector<std::string>{"food scanner", "Food scanner"}));
}

}  // namespace
}  // namespace vorlaquin::engine
