// The `popularity_status` query: the three sources from the stored accounts, the registered
// sources' health and the newest import.
#include <gtest/gtest.h>

#include <future>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/queries/popularity_status.hpp"
#include "vorlaquin/storage/imports.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"

namespace vorlaquin::engine::testing {
namespace {

using StatusHealth = popularity::SourceHealth;

// A source whose health report is scripted and may wait until the test releases it.
class StatusScriptedSource final : public popularity::PopularityProvider {
  public:
    StatusScriptedSource(popularity::PopularitySource source, StatusHealth health,
                         std::shared_future<void> release = {})
        : source_(source), health_(std::move(health)), release_(std::move(release)) {}
    std::string_view source_name() const override {
        return popularity::popularity_source_name(source_);
    }
    popularity::PopularitySource source() const override { return source_; }
    StatusHealth status() const override {
        if (release_.valid()) release_.wait();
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
        sources_ = {
            std::make_shared<StatusScriptedSource>(
                popularity::PopularitySource::apple_ads,
                StatusHealth{StatusHealth::State::ok, "ad account 1"}),
            std::make_shared<StatusScriptedSource>(
                popularity::PopularitySource::google_ads_planner,
                StatusHealth{StatusHealth::State::failing, "network error: timeout"}, released_)};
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
    // The planner's report waits for the release, past the deadline.
    const auto got = popularity_status(*engine_, std::chrono::milliseconds(50));
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)[0].connected, false);  // the apple_ads report was dropped too
    EXPECT_EQ((*got)[0].error, std::nullopt);
    EXPECT_EQ((*got)[1].connected, false);
    EXPECT_EQ((*got)[1].error, std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::engine::testing
