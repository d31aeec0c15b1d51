#include <gtest/gtest.h>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/check_estimate.hpp"
#include "vorlaquin/engine/checks/estimates.hpp"
#include "vorlaquin/engine/local_time.hpp"

namespace vorlaquin::engine {
namespace {

TEST(ChecksPlayEstimate, AutocompleteBlendsIntoTheSerpVolume) {
    const rules::AutocompleteCurve curve{0.6, 4, 0.5, 5, 15};
    const storage::AutocompleteInput first{storage::AutocompleteKind::suggested, 1, 1};
    const storage::AutocompleteInput third{storage::AutocompleteKind::suggested, 3, 3};
    EXPECT_EQ(autocomplete_score(curve, first), 100);
    EXPECT_EQ(autocomplete_score(curve, third), 47);
    EXPECT_EQ(blend_volume(&curve, first, 30), 72);
    EXPECT_EQ(blend_volume(&curve, third, 30), 40);
    // Zero numbers count as 1; no signal or no curve leaves the page's volume.
    EXPECT_EQ(autocomplete_score(curve, {storage::AutocompleteKind::suggested, 0, 0}), 100);
    EXPECT_EQ(blend_volume(&curve, {storage::AutocompleteKind::missing}, 30), 30);
    EXPECT_EQ(blend_volume(nullptr, first, 30), 30);
    EXPECT_EQ(blend_volume(&curve, first, std::nullopt), std::nullopt);
    rules::AutocompleteCurve all_signal = curve;
    all_signal.weight = 1;
    EXPECT_EQ(blend_volume(&all_signal, {storage::AutocompleteKind::extended}, 30), 15);
}

TEST(ChecksPlayEstimate, ConfidenceFollowsTheDetailedLeadingResults) {
    using storage::EstimateConfidence;
    const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, EstimateConfidence> cases[] = {
        {0, 0, 0, EstimateConfidence::low},
        {12, 10, 10, EstimateConfidence::high},
        {12, 10, 4, EstimateConfidence::low},
        {12, 10, 5, EstimateConfidence::medium},
    };
    for (const auto& [results, considered, detailed, want] : cases) {
        storage::EstimateInputs inputs;
        inputs.result_count = results;
        inputs.top_considered = considered;
        inputs.with_details = detailed;
        EXPECT_EQ(play_estimate_confidence(inputs), want) << results << "/" << detailed;
    }
}

class ChecksCheckEstimate : public testing::FakeStoreFixture {
  protected:
    void search_today(Store store, const std::string& country, const std::string& phrase) {
        const std::vector<std::string> ids{"1"};
        const std::vector<AppSummary> top;
        const storage::SnapshotEstimate estimate{50, 50, {}, clock->now()};
        db([&](storage::Connection& conn) {
            return storage::save_serp_snapshot(
                conn, {store, country, phrase, local_today(*engine), &ids, &top, clock->now()},
                estimate, false);
        });
    }
};

TEST_F(ChecksCheckEstimate, AppStoreSearchesCostTwoForTheFirstOfAMarketAndOneAfter) {
    const auto project = add_tracked_project(Store::apple, {"us"}, {"alpha", "beta", "gamma"});
    const auto fresh = estimate_check(*engine, std::to_string(project), std::nullopt, false);
    ASSERT_TRUE(fresh) << fresh.error().message;
    EXPECT_EQ(fresh->phrases, 3u);
    EXPECT_EQ(fresh->cached, 0u);
    EXPECT_EQ(fresh->requests, 4u);
    EXPECT_EQ(fresh->cache_hit, std::nullopt);

    for (const char* phrase : {"alpha", "beta", "gamma"}) search_today(Store::apple, "us", phrase);
    const auto stored = estimate_check(*engine, std::to_string(project), std::nullopt, false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->cached, 3u);
    EXPECT_EQ(stored->requests, 0u);
    EXPECT_EQ(stored->eta_seconds, 0u);
    const auto forced = estimate_check(*engine, std::to_string(project), std::nullopt, true);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->requests, 4u);
    EXPECT_GT(forced->eta_seconds, 0u);

    const auto none =
        estimate_check(*engine, std::to_string(project), std::vector<std::string>{}, false);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->phrases, 0u);
    const auto spaced =
        estimate_check(*engine, std::to_string(project), std::vector<std::string>{" US "}, true);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->phrases, 3u);
}

TEST_F(ChecksCheckEstimate, NeverSearchedPlayPhrasesAssumeTwentyApps) {
    const auto project = add_tracked_project(Store::google, {"us"}, {"alpha", "beta"});
    CheckEstimateContext context;
    const auto first = play_target_cost(context, *engine, {"us", "alpha"}, false, 0.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->requests, 3);
    const auto second = play_target_cost(context, *engine, {"us", "beta"}, false, 0.0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->requests, 2) << "the language was seen: 60% assumed cached";

    const auto whole = estimate_check(*engine, std::to_string(project), std::nullopt, false);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_EQ(whole->requests, 5u);
    ASSERT_TRUE(whole->cache_hit.has_value());
    EXPECT_NEAR(*whole->cache_hit, 0.3, 1e-6) << "20 + 8 of 40 details to fetch";
    nlohmann::ordered_json wire;
    to_json(wire, *whole);
    EXPECT_EQ(wire.dump(), "{\"projectId\":\"" + std::to_string(project) +
                               "\",\"phrases\":2,\"cached\":0,\"requests\":5,\"etaSeconds\":" +
                               std::to_string(whole->eta_seconds) + ",\"cacheHitPct\":30.0}");

    search_today(Store::google, "us", "alpha");
    const auto cached = estimate_check(*engine, std::to_string(project), std::nullopt, false);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->cached, 1u) << "today's row carries its volume";
    const auto unknown = play_target_cost(context, *engine, {"zz", "alpha"}, false, 0.0);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "unknown market \"zz\"");
}

}  // namespace
}  // namespace vorlaquin::engine

namespace vorlaquin::engine {
namespace {

TEST(ChecksBundleVersion, EmbeddedBundleCarriesItsVersionNumber) {
    EXPECT_GE(embedded_bundle_version(), 1u);
    auto bundle = embedded_data_bundle()->current();
    ASSERT_TRUE(bundle);
    EXPECT_EQ((*bundle)->version, embedded_bundle_version());
}

}  // namespace
}  // namespace vorlaquin::engine
