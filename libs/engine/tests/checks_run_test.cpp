#include <gtest/gtest.h>

#include <mutex>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/check_run.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

struct CheckRunLogRow {
    std::string country;
    std::string phrase;
    std::string outcome;
};

class CheckRunTest : public testing::FakeStoreFixture {
  protected:
    // A claimed check job of the project, with its context.
    JobContext claim(std::int64_t project) {
        auto queued = enqueue_job(*engine, JobTask{tasks::Check{project, std::nullopt, false}});
        EXPECT_TRUE(queued) << queued.error().message;
        auto claimed = claim_next_job(*engine);
        EXPECT_TRUE(claimed && *claimed);
        job_id_ = (*claimed)->row.id;
        return JobContext(*engine, job_id_, (*claimed)->token, project);
    }

    std::vector<CheckRunLogRow> log_rows() {
        return db([&](storage::Connection& conn) {
            return storage::query_list(
                conn, "SELECT country, phrase, outcome FROM check_log ORDER BY id",
                [](const storage::Row& row) -> storage::StorageResult<CheckRunLogRow> {
                    CheckRunLogRow out;
                    VQ_TRY(row.read(0, out.country, out.phrase, out.outcome));
                    return out;
                });
        });
    }

    storage::JobRow job_row() {
        return db([&](storage::Connection& conn) { return storage::read_job(conn, job_id_); });
    }

    // Services that record the market steps and the wrap-up instead of doing them.
    CheckRunServices recording_services() {
        CheckRunServices s = default_check_run_services();
        s.measure_markets = [this](const JobContext&, const storage::ProjectRow&,
                                   const std::map<std::string, std::vector<SnapshotRow>>& markets,
                                   bool stored_only) -> ApiStatus {
            std::string entry = stored_only ? "stored:" : "live:";
            for (const auto& [country, pages] : markets) entry += country + " ";
            std::size_t main_rows = 0;
            for (const auto& row : log_rows()) main_rows += row.country == "us";
            entry += "after " + std::to_string(main_rows) + " us rows";
            std::lock_guard lock(mutex_);
            steps_.push_back(entry);
            return {};
        };
        s.finish_check_run = [this](const JobContext&, const storage::ProjectRow&,
                                    const std::vector<PhraseCheckResult>& results) -> ApiStatus {
            std::lock_guard lock(mutex_);
            steps_.push_back("finish " + std::to_string(results.size()));
            return {};
        };
        return s;
    }

    std::int64_t job_id_ = 0;
    std::mutex mutex_;
    std::vector<std::string> steps_;
};

TEST_F(CheckRunTest, MainMarketFirstTwoAtATimeAndMeasuredBeforeTheOthers) {
    const auto project = add_tracked_project(Store::apple, {"us", "gb"}, {"alpha", "beta", "gamma"});
    server.set_default("GET", testing::kFakeAppleSearchPath,
                       testkit::fake_json(testing::fake_apple_search_answer({"1", "100", "2"})));
    server.hold("GET", testing::kFakeAppleSearchPath);
    const JobContext ctx = claim(project);
    const auto services = recording_services();
    ApiStatus result;
    std::thread job([&] { result = run_check_job(ctx, project, std::nullopt, false, false, services); });
    ASSERT_TRUE(server.wait_for_requests(2, testing::kPatience));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requests_to(testing::kFakeAppleSearchPath).size(), 2U)
        << "no third search while two are open";
    server.release("GET", testing::kFakeAppleSearchPath);
    job.join();
    ASSERT_TRUE(result) << result.error().message;

    const auto rows = log_rows();
    ASSERT_EQ(rows.size(), 6U);
    // The two searches held first were both of the main market.
    EXPECT_EQ(rows[0].country, "us");
    std::size_t us_rows = 0;
    for (const auto& r : rows) {
        us_rows += r.country == "us";
        EXPECT_EQ(r.outcome, "fetched");
    }
    EXPECT_EQ(us_rows, 3U);
    // The main market is measured as soon as its three phrases are handled; the rest at the end.
    EXPECT_EQ(steps_, (std::vector<std::string>{"live:us after 3 us rows",
                                                "live:gb after 3 us rows", "finish 6"}));
    const auto row = job_row();
    EXPECT_EQ(row.done_units, 6U);
    EXPECT_EQ(row.total_units, 6U);
}

TEST_F(CheckRunTest, ThrottlingThroughEveryPauseEndsRateLimitedWithoutWrapUp) {
    const auto project = add_tracked_project(Store::apple, {"us"}, {"alpha", "beta", "gamma"});
    server.set_default("GET", testing::kFakeAppleSearchPath, testkit::fake_text(429, "slow down"));
    const JobContext ctx = claim(project);
    const auto services = recording_services();
    const auto result = run_check_job(ctx, project, std::nullopt, false, false, services);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "rate_limited");
    const auto rows = log_rows();
    ASSERT_EQ(rows.size(), 1U) << "no row after the refusal";
    EXPECT_EQ(rows[0].outcome, "rate_limited");
    for (const auto& step : steps_) EXPECT_EQ(step.rfind("finish", 0), std::string::npos) << step;
}

TEST_F(CheckRunTest, NoPhrasesStillCalibratesAndFinishes) {
    const auto project = add_tracked_project(Store::apple, {"us"}, {});
    const JobContext ctx = claim(project);
    const auto result = run_check_job(ctx, project, std::nullopt, false, false,
                                      default_check_run_services());
    ASSERT_TRUE(result) << result.error().message;
    const auto row = job_row();
    EXPECT_EQ(row.done_units, 0U);
    EXPECT_EQ(row.total_units, 0U);
    EXPECT_EQ(row.message, "Calibrating difficulty");
    const auto stored = db([&](storage::Connection& conn) {
        return storage::read_project(conn, project);
    });
    EXPECT_EQ(stored.last_checked_at, clock->now());
    EXPECT_TRUE(log_rows().empty());
}

TEST_F(CheckRunTest, UncheckedOnlyWithEverythingSearchedEndsAtOnce) {
    const auto project = add_tracked_project(Store::apple, {"us"}, {"alpha"});
    enqueue_apple_search({"1"});
    const JobContext ctx = claim(project);
    const auto services = recording_services();
    ASSERT_TRUE(run_check_job(ctx, project, std::nullopt, false, false, services));
    steps_.clear();
    ASSERT_TRUE(run_check_job(ctx, project, std::nullopt, false, true, services));
    EXPECT_TRUE(steps_.empty());
    EXPECT_EQ(log_rows().size(), 1U);
}

TEST(CheckRunSummary, NamesReChecksAndEmptySearches) {
    EXPECT_EQ(check_run_summary(3, 1, 2),
              "Re-checked 3 unstable searches, 1 still unsure \u00b7 2 phrases came back empty "
              "from the store; the last check is kept");
    EXPECT_EQ(check_run_summary(1, 0, 0), "Re-checked 1 unstable search");
    EXPECT_EQ(check_run_summary(0, 0, 1),
              "1 phrase came back empty from the store; the last check is kept");
    EXPECT_EQ(check_run_summary(0, 4, 0), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::engine
