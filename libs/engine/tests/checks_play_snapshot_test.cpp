#include <gtest/gtest.h>

#include "../../store-google/tests/play_fixture.hpp"
#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {
namespace {

std::string checks_play_search_page(int apps) {
    std::vector<Json> items;
    for (int i = 1; i <= apps; ++i) {
        const std::string id = "com.checks.app" + std::to_string(i);
        items.push_back(store_google::testing::main_item(
            store_google::testing::details_record({id, "Notes " + std::to_string(i)}), id));
    }
    return store_google::testing::page_with(
        {store_google::testing::data_block("ds:4", store_google::testing::search_data(items))});
}

class ChecksPlaySnapshot : public testing::FakeStoreFixture {};

TEST_F(ChecksPlaySnapshot, PlayPageIsStoredWithItsEstimateAndProvenance) {
    server.enqueue("GET", "/store/search",
                   testkit::fake_text(200, checks_play_search_page(3), "text/html"));
    const JobContext ctx = job();
    const std::int64_t boards[] = {5};
    const auto outcome = take_serp_snapshot(*engine, ctx, Store::google, "us", "notes", boards,
                                            std::nullopt, std::nullopt);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_FALSE(outcome->reused);
    EXPECT_EQ(outcome->row.result_ids.size(), 3u);
    EXPECT_TRUE(outcome->row.volume.has_value()) << "the estimate's numbers come back";

    const Day today = local_today(*engine);
    const auto stored = db([&](storage::Connection& conn) {
        return storage::read_snapshot_estimate(conn, Store::google, "us", "notes", today);
    });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->metrics_version, 1u);
    EXPECT_EQ(stored->bundle_version, 3u) << "the bundle's version number";
    ASSERT_TRUE(stored->scoring_fp.has_value());
    EXPECT_EQ(stored->scoring_fp->size(), 16u);
    const auto inputs = storage::parse_estimate_inputs(stored->inputs.value_or(""));
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->result_count, 3u);
    EXPECT_EQ(inputs->autocomplete.kind, storage::AutocompleteKind::missing)
        << "the bundle has a Google Play curve and the phrase no signal";
    EXPECT_EQ(inputs->density.source, storage::DensityOrigin::native);
    const auto counts = db([&](storage::Connection& conn) {
        return storage::list_result_counts(conn, Store::google, "us", "notes", today, today);
    });
    EXPECT_EQ(counts, (std::vector<storage::ResultCountDay>{{today, 3, false}}));

    // Reused the same day: no store request, the stored row as it is.
    const std::size_t requests = server.request_count();
    const auto again = take_serp_snapshot(*engine, ctx, Store::google, "US", "Notes", boards,
                                          std::nullopt, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->reused);
    EXPECT_EQ(again->row.volume, outcome->row.volume);
    EXPECT_EQ(server.request_count(), requests);
}

}  // namespace
}  // namespace vorlaquin::engine
