#include <gtest/gtest.h>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/check_run.hpp"
#include "vorlaquin/engine/checks/provenance.hpp"
#include "vorlaquin/engine/checks/run_estimates.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/storage/autocomplete.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {
namespace {

using storage::AutocompleteKind;
using storage::DensityOrigin;
using storage::EstimateConfidence;

AppSummary run_estimates_app(const std::string& id, const std::string& name,
                             std::uint64_t ratings) {
    AppSummary app;
    app.id = id;
    app.name = name;
    app.rating_count = ratings;
    return app;
}

class RunEstimatesTest : public testing::FakeStoreFixture {
  protected:
    void adjust_tables(rules::ScoringTables& tables) override {
        rules::AutocompleteTables autocomplete;
        autocomplete.max_age_days = 14;
        autocomplete.max_requests_per_market = 3;
        autocomplete.apple = rules::AutocompleteCurve{0.6, 4, 0.5, 5, 15};
        tables.autocomplete = autocomplete;
    }

    // Today's stored search of `phrase` in `country` with `top` as its results.
    SnapshotRow stored_search(const std::string& country, const std::string& phrase,
                              const std::vector<AppSummary>& top) {
        std::vector<std::string> ids;
        for (const auto& app : top) ids.push_back(app.id);
        return db([&](storage::Connection& conn) {
            storage::SnapshotWrite page;
            page.country = country;
            page.phrase = phrase;
            page.day = local_today(*engine);
            page.result_ids = &ids;
            page.top = &top;
            page.checked_at = clock->now();
            return storage::save_serp_snapshot(conn, page, std::nullopt, false);
        });
    }

    std::optional<StoredProvenance> provenance_of(const SnapshotRow& row) {
        auto got = read_estimate_provenance(*engine, Store::apple, row.country, row.phrase, row.day);
        EXPECT_TRUE(got) << got.error().message;
        return got ? *got : std::nullopt;
    }

    SnapshotRow reread(const SnapshotRow& row) {
        return *db([&](storage::Connection& conn) {
            return storage::read_snapshot_on_day(conn, Store::apple, row.country, row.phrase,
                                                 row.day);
        });
    }

    storage::ProjectRow project_row(std::int64_t id) {
        return db([&](storage::Connection& conn) { return storage::read_project(conn, id); });
    }
};

TEST(RunEstimateConfidence, FollowsTheDetailsAndTheAutocompleteOutcome) {
    struct Case {
        Store store;
        std::uint32_t results;
        std::uint32_t considered;
        std::uint32_t details;
        AutocompleteKind autocomplete;
        EstimateConfidence expected;
    };
    const Case cases[] = {
        {Store::apple, 12, 10, 10, AutocompleteKind::missing, EstimateConfidence::low},
        {Store::apple, 12, 10, 10, AutocompleteKind::off, EstimateConfidence::medium},
        {Store::apple, 12, 10, 10, AutocompleteKind::suggested, EstimateConfidence::high},
        {Store::apple, 12, 10, 10, AutocompleteKind::unsuggested, EstimateConfidence::high},
        {Store::apple, 12, 10, 9, AutocompleteKind::extended, EstimateConfidence::medium},
        {Store::apple, 10, 10, 4, AutocompleteKind::extended, EstimateConfidence::low},
        {Store::apple, 0, 0, 0, AutocompleteKind::suggested, EstimateConfidence::low},
        {Store::google, 12, 10, 10, AutocompleteKind::missing, EstimateConfidence::high},
        {Store::google, 9, 9, 9, AutocompleteKind::suggested, EstimateConfidence::medium},
    };
    for (const auto& c : cases) {
        storage::EstimateInputs inputs;
        inputs.result_count = c.results;
        inputs.top_considered = c.considered;
        inputs.with_details = c.details;
        inputs.autocomplete.kind = c.autocomplete;
        EXPECT_EQ(run_estimate_confidence(c.store, inputs), c.expected)
            << c.results << " " << c.considered << " " << c.details << " "
            << static_cast<int>(c.autocomplete);
    }
}

TEST_F(RunEstimatesTest, EachRowGetsItsEstimateWithTheMarketsInputsAndTheOwnAppLeftOut) {
    const auto project = project_row(add_tracked_project(Store::apple, {"us", "gb"}, {}));
    // The own app (100) alone matches the phrase: left out, the phrase finds no demand.
    const auto own_only = stored_search(
        "us", "habit tracker",
        {run_estimates_app("100", "Habit Tracker", 90000), run_estimates_app("7", "Notes", 10)});
    std::vector<AppSummary> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back(run_estimates_app(std::to_string(200 + i), "Cat Game", 50));
    }
    const auto settled = stored_search("us", "cat", twelve);
    // Apps the stored US searches do not show: nothing to measure the market against.
    const auto abroad = stored_search("gb", "cat", {run_estimates_app("300", "Cat Game", 50)});
    db([&](storage::Connection& conn) {
        return storage::save_autocomplete_signal(
            conn, Store::apple, "us", "cat", local_today(*engine),
            {local_today(*engine), storage::AutocompleteSignalKind::extended, {}, {}});
    });

    const JobContext ctx = job();
    const std::map<std::string, std::vector<SnapshotRow>> markets{{"gb", {abroad}},
                                                                  {"us", {own_only, settled}}};
    ASSERT_TRUE(estimate_run_markets(*engine, ctx, project, markets, true));
    EXPECT_TRUE(server.requests().empty()) << "stored data only";

    const auto first = provenance_of(own_only);
    ASSERT_TRUE(first);
    EXPECT_EQ(reread(own_only).volume, 0);
    EXPECT_EQ(first->inputs.autocomplete.kind, AutocompleteKind::missing);
    EXPECT_EQ(first->confidence, EstimateConfidence::low);
    EXPECT_EQ(first->inputs.density, (storage::DensityInput{1.0, DensityOrigin::native}));
    EXPECT_EQ(first->metrics_version, 1U);
    EXPECT_EQ(first->bundle_version, 3U);
    EXPECT_TRUE(first->scoring_fp.has_value());
    EXPECT_EQ(first->computed_at, clock->now());

    const auto second = provenance_of(settled);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->inputs.autocomplete.kind, AutocompleteKind::extended);
    EXPECT_EQ(second->inputs.result_count, 12U);
    EXPECT_EQ(second->inputs.top_considered, 10U);
    EXPECT_EQ(second->confidence, EstimateConfidence::high);
    EXPECT_TRUE(reread(settled).difficulty.has_value());

    // Without a reference to measure against, the default density is still recorded.
    const auto third = provenance_of(abroad);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->inputs.density, (storage::DensityInput{1.0, DensityOrigin::default_}));
}

TEST_F(RunEstimatesTest, AFailedRowWriteEndsTheStepAndKeepsTheRowsBeforeIt) {
    const auto project = project_row(add_tracked_project(Store::apple, {"us"}, {}));
    const auto kept = stored_search("us", "habit", {run_estimates_app("5", "Habit", 10)});
    SnapshotRow gone = kept;
    gone.id = kept.id + 1000;
    gone.phrase = "gone";
    const JobContext ctx = job();
    const auto result = estimate_run_markets(*engine, ctx, project, {{"us", {kept, gone}}}, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "not_found");
    EXPECT_TRUE(provenance_of(kept).has_value());
}

TEST_F(RunEstimatesTest, ARankCheckLeavesAnEstimateOnEverySearchItStores) {
    const auto project = add_tracked_project(Store::apple, {"us"}, {"alpha", "beta"});
    server.set_default("GET", testing::kFakeAppleSearchPath,
                       testkit::fake_json(testing::fake_apple_search_answer({"1", "100", "2"})));
    server.set_default("GET", testing::kFakeAppleHintsPath,
                       testkit::fake_text(200, testing::fake_apple_hints_answer({})));
    auto queued = enqueue_job(*engine, JobTask{tasks::Check{project, std::nullopt, false}});
    ASSERT_TRUE(queued) << queued.error().message;
    auto claimed = claim_next_job(*engine);
    ASSERT_TRUE(claimed && *claimed);
    const JobContext ctx(*engine, (*claimed)->row.id, (*claimed)->token, project);
    const auto result =
        run_check_job(ctx, project, std::nullopt, false, false, default_check_run_services());
    ASSERT_TRUE(result) << result.error().message;
    for (const char* phrase : {"alpha", "beta"}) {
        auto stored = read_estimate_provenance(*engine, Store::apple, "us", phrase,
                                               local_today(*engine));
        ASSERT_TRUE(stored && *stored) << phrase;
        EXPECT_EQ((*stored)->inputs.result_count, 3U) << phrase;
        EXPECT_NE((*stored)->inputs.autocomplete.kind, AutocompleteKind::off) << phrase;
    }
}

}  // namespace
}  // namespace vorlaquin::engine
