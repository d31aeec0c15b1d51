// The `popularity_status` query: the three sources from the stored accounts, the registered
// sources' health and the newest import.
#include <gtest/gtest.h>

#include <future>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/engine/queries/popularity_status.hpp"
#include "vorlaquin/storage/imports.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"

namespace vorlaquin::engine::testing {
namespace {

using StatusHealth = popularity::SourceHealth;

// A source whose health report is scripted. Until the test releases it, a report moves the
// engine's clock on by `delay` (the time the source takes to answer) and then waits.
class StatusScriptedSource final : public popularity::PopularityProvider {
  public:
    StatusScriptedSource(popularity::PopularitySource source, StatusHealth health,
                         std::shared_future<void> release = {},
                         std::shared_ptr<ManualClock> clock = nullptr,
                         std::chrono::milliseconds delay = {})
        : source_(source),
          health_(std::move(health)),
          release_(std::move(release)),
          clock_(std::move(clock)),
          delay_(delay) {}
    std::string_view source_name() const override {
        return popularity::popularity_source_name(source_);
    }
    popularity::PopularitySource source() const override { return source_; }
    StatusHealth status() const override {
        if (release_.valid() &&
            release_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            if (clock_) clock_->advance(delay_);
            release_.wait();
        }
        return health_;
    }
    StatusHealth test() override { return health_; }
    Result<popularity::PopularityFetch, popularity::PopularityError> fetch(
        const popularity::PopularityQuery&) override {
        return unexpected(popularity::PopularityError::unsupported("status only"));
    }

  private:
    popularity::PopularitySource source_;
    StatusHealth health_;
    std::shared_future<void> release_;
    std::shared_ptr<ManualClock> clock_;
    std::chrono::milliseconds delay_;
};

class PopularityStatusTest : public EngineFixture {
  protected:
    void configure(EngineConfig& config) override { config.extra_popularity_providers = sources_; }

    void add_status_account(storage::PopularitySource source, const std::string& ref,
                            std::optional<std::string> identity,
                            std::optional<std::string> status) {
        db([&](storage::Connection& conn) -> storage::Status {
            VQ_TRY(storage::upsert_popularity_account(conn, source, "label", ref, identity,
                                                      clock_->now()));
            if (status) {
                VQ_TRY(
                    storage::set_popularity_account_status(conn, source, *status, clock_->now()));
            }
            return {};
        });
    }

    popularity::PopularityProviders sources_;
};

TEST_F(PopularityStatusTest, NothingConnectedGivesThreeEmptyEntries) {
    const auto got = popularity_status(*engine_);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 3u);
    const PopularityProviderStatus want[] = {
        {PopularitySource::apple_ads, Store::apple, "Apple Ads popularity", false, {}, {}, {}},
        {PopularitySource::google_ads_planner,
         Store::google,
         "Google Ads (web search demand)",
         false,
         {},
         {},
         {}},
        {PopularitySource::imported, std::nullopt, "Imported file", false, {}, {}, {}},
    };
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*got)[i], want[i]);
}

class PopularityStatusWithSourcesTest : public PopularityStatusTest {
  protected:
    void configure(EngineConfig& config) override {
        sources_ = {std::make_shared<StatusScriptedSource>(
                        popularity::PopularitySource::apple_ads,
                        StatusHealth{StatusHealth::State::ok, "ad account 1"}),
                    std::make_shared<StatusScriptedSource>(
                        popularity::PopularitySource::google_ads_planner,
                        StatusHealth{StatusHealth::State::failing, "network error: timeout"},
                        released_, clock_, std::chrono::seconds(6))};
        PopularityStatusTest::configure(config);
    }
    void TearDown() override { release_.set_value(); }

    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

TEST_F(PopularityStatusWithSourcesTest, AccountsHealthAndImportsDecideEachEntry) {
    release_.set_value();
    release_ = std::promise<void>();  // TearDown releases this one
    add_status_account(storage::PopularitySource::apple_ads, "popularity.a", "Org 42",
                       "error: token expired");
    db([&](storage::Connection& conn) {
        return storage::insert_import(conn, storage::ImportFormat::csv, "kw.csv", clock_->now());
    });
    const auto got = popularity_status(*engine_);
    ASSERT_TRUE(got);
    // The account's error wins over a source that reports nothing wrong.
    EXPECT_EQ((*got)[0].connected, false);
    EXPECT_EQ((*got)[0].error, "error: token expired");
    EXPECT_EQ((*got)[0].account, "Org 42");
    EXPECT_EQ((*got)[0].last_fetched_at, clock_->now());
    // No account: the failing source's text, not connected.
    EXPECT_EQ((*got)[1].connected, false);
    EXPECT_EQ((*got)[1].error, "network error: timeout");
    // An import without an account counts as connected, named by the file.
    EXPECT_EQ((*got)[2].connected, true);
    EXPECT_EQ((*got)[2].account, "kw.csv");
}

TEST_F(PopularityStatusWithSourcesTest, ASourceThatAnswersLateDropsEveryReport) {
    // The planner's report takes 6 s, past the deadline.
    const auto got = popularity_status(*engine_, std::chrono::milliseconds(50));
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)[0].connected, false);  // the apple_ads report was dropped too
    EXPECT_EQ((*got)[0].error, std::nullopt);
    EXPECT_EQ((*got)[1].connected, false);
    EXPECT_EQ((*got)[1].error, std::nullopt);
}

TEST_F(PopularityStatusWithSourcesTest, ALateSourceThroughTheQueryLeavesTheOtherAccountsStatus) {
    add_status_account(storage::PopularitySource::apple_ads, "popularity.a", "Org 42", "ok");
    // The planner answers after 6 s, past the query's 5 s; the Apple Ads source answers in time,
    // but its report goes with the planner's and the account row alone decides its entry.
    const auto got = run_query(*engine_, "popularity_status", nlohmann::json::object());
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_EQ(got->size(), 3u);
    const auto& apple = (*got)[0];
    EXPECT_EQ(apple["connected"], true);
    EXPECT_EQ(apple["account"], "Org 42");
    EXPECT_TRUE(apple["error"].is_null());
    const auto& planner = (*got)[1];
    EXPECT_EQ(planner["connected"], false);
    EXPECT_TRUE(planner["error"].is_null());
}

}  // namespace
}  // namespace vorlaquin::engine::testing
