#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../store-apple/tests/apple_fixture.hpp"
#include "engine_fixture.hpp"
#include "vorlaquin/engine/projects/app_facts.hpp"
#include "vorlaquin/store-apple/itunes.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono;
using store_apple::LookupFacts;
using testkit::fake_json;

constexpr std::string_view kFactsLookupPath = "/itunes-host/lookup";

class AppFactsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineConfig config;
        config.db = testing::memory_db();
        config.clock_override = clock_;
        config.secrets = std::make_shared<KeychainSecretStore>(std::make_shared<MemoryKeychain>());
        config.pump_interval = hours(1);
        config.http = http_;
        store_apple::AppStoreConfig apple;
        apple.itunes_base = server_.base_url() + "/itunes-host";
        config.app_store = std::make_shared<const store_apple::AppStoreClient>(
            store_apple::new_store_apple_client(http_, apple));
        auto built = new_engine(std::move(config));
        ASSERT_TRUE(built) << built.error().message;
        engine_ = std::move(*built);
    }

    testkit::FakeHttpServer server_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    netkit::HttpClient http_ = store_apple::testing::test_http_client(clock_);
    std::shared_ptr<Engine> engine_;
};

TEST_F(AppFactsTest, AtMostFiftyIdsAreAskedForOnEitherStore) {
    std::vector<std::string> ids(51, "abc");
    for (Store store : {Store::apple, Store::google}) {
        const auto got = load_app_facts(*engine_, store, "us", ids);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), api_error("invalid_input", "ask for at most 50 apps at a time"));
    }
    ids.pop_back();
    EXPECT_TRUE(load_app_facts(*engine_, Store::apple, "us", ids)->empty());
    EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(AppFactsTest, OnlyDigitIdsAreLookedUpAndGooglePlayGivesNone) {
    server_.set_default("GET", kFactsLookupPath,
                        fake_json(R"({"results":[{"trackId":123,"version":"3.0",)"
                                  R"("userRatingCount":5},{"trackId":77}]})"));
    const auto got = load_app_facts(*engine_, Store::apple, "US", {" 123 ", "abc", ""});
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_EQ(server_.request_count(), 1u);
    EXPECT_EQ(server_.requests()[0].query(), "id=123&country=us&entity=software");
    ASSERT_EQ(got->size(), 1u) << "77 was not asked for";
    EXPECT_EQ(app_facts_json(got->front()).dump(),
              R"({"id":"123","releasedAt":null,"updatedAt":null,"version":"3.0","price":null,)"
              R"("ratingCount":5,"ratingsPerDay":null})");

    EXPECT_TRUE(load_app_facts(*engine_, Store::apple, "us", {"abc", ""})->empty());
    EXPECT_TRUE(load_app_facts(*engine_, Store::google, "zz", {"123"})->empty());
    EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(AppFactsTest, LookupFailuresFailTheCall) {
    server_.set_default("GET", kFactsLookupPath, testkit::fake_text(403, "slow down"));
    const auto throttled = load_app_facts(*engine_, Store::apple, "us", {"1"});
    ASSERT_FALSE(throttled);
    EXPECT_EQ(throttled.error().code, "rate_limited");
    const auto bad_country = load_app_facts(*engine_, Store::apple, "usa", {"1"});
    EXPECT_EQ(bad_country.error(),
              api_error("invalid_input", "invalid input: invalid country code 'usa'"));
}

TEST(AppFactsRows, RatingsPerDayCountWholeDaysSinceTheRelease) {
    const UtcTime now = sys_days{2024y / 5 / 1} + hours(12);
    const auto at = [](UtcTime t) { return format_rfc3339_seconds(t); };
    struct Case {
        std::optional<std::string> released;
        std::uint64_t ratings;
        std::optional<double> per_day;
    };
    const Case cases[] = {
        {at(now - days(100)), 1234, 12.3},
        {at(now - hours(10)), 7, 7.0},
        {at(now - days(2) + seconds(1)), 9, 9.0},
        {at(now - days(3)), 10, 3.3},
        {at(now - days(4)), 10, 2.5},
        {at(now - days(8)), 5, 0.6},
        {at(now + days(30)), 4, 4.0},
        {std::nullopt, 50, std::nullopt},
        {"last spring", 50, std::nullopt},
    };
    for (const auto& c : cases) {
        LookupFacts facts{"1", c.released, std::nullopt, std::nullopt, std::nullopt, c.ratings};
        const auto rows = facts_from_lookup({facts}, {"1"}, now);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].ratings_per_day, c.per_day) << c.released.value_or("<none>");
        EXPECT_EQ(rows[0].released_at, c.released);
        EXPECT_EQ(rows[0].rating_count, c.ratings);
    }
}

TEST(AppFactsRows, KeepTheAnswerOrderOfAskedIdsOnly) {
    const UtcTime now = sys_days{2024y / 5 / 1};
    const std::vector<LookupFacts> answer = {
        {"9", std::nullopt, "2024-04-01T00:00:00Z", "2.0", "1,99 €", 3}, {"5"}, {"7"}};
    const auto rows = facts_from_lookup(answer, {"7", "9"}, now);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (AppFactsView{"9", std::nullopt, "2024-04-01T00:00:00Z", "2.0", "1,99 €", 3,
                                     std::nullopt}));
    EXPECT_EQ(rows[1].id, "7");
}

}  // namespace
}  // namespace vorlaquin::engine
