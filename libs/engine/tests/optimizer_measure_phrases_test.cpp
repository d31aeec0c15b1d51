#include <gtest/gtest.h>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/provenance.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/optimizer/measure_phrases.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {
namespace {

class MeasurePhrasesTest : public testing::FakeStoreFixture {
  protected:
    void SetUp() override {
        FakeStoreFixture::SetUp();
        server.set_default("GET", testing::kFakeAppleHintsPath,
                           testkit::fake_text(200, testing::fake_apple_hints_answer({})));
    }

    storage::ProjectRow measured_project() {
        const auto id = add_tracked_project(Store::apple, {"us"}, {});
        return db([&](storage::Connection& conn) { return storage::read_project(conn, id); });
    }

    void popularity(const std::string& phrase, storage::PopularitySource source,
                    std::uint8_t score) {
        db([&](storage::Connection& conn) {
            return storage::upsert_popularity_reading(
                conn, {Store::apple, "us", phrase, source, score, double(score), clock->now()});
        });
    }

    std::optional<SnapshotRow> stored_today(const std::string& phrase) {
        return db([&](storage::Connection& conn) {
            return storage::read_snapshot_on_day(conn, Store::apple, "us", phrase,
                                                 local_today(*engine));
        });
    }
};

TEST_F(MeasurePhrasesTest, AFailedSearchKeepsItsSlotAndPopularityAndTheOthersAreMeasured) {
    auto project = measured_project();
    enqueue_apple_search({"1", "2", "100"});
    server.enqueue("GET", testing::kFakeAppleSearchPath, testkit::fake_text(404, "gone"));
    enqueue_apple_search({"100", "3"});
    popularity("beta", storage::PopularitySource::apple_ads, 30);
    popularity("beta", storage::PopularitySource::imported, 55);

    const std::vector<std::string> phrases{"alpha", "beta", "gamma"};
    const auto measured = measure_phrases(*engine, job(), project, "us", phrases, true);
    ASSERT_TRUE(measured) << measured.error().message;
    ASSERT_EQ(measured->size(), 3U);
    EXPECT_EQ((*measured)[0].phrase, "alpha");
    EXPECT_EQ((*measured)[0].rank, 3U);
    EXPECT_EQ((*measured)[2].rank, 1U);

    const PhraseMetric& failed = (*measured)[1];
    EXPECT_EQ(failed.phrase, "beta");
    EXPECT_EQ(failed.popularity, 55);
    EXPECT_FALSE(failed.rank || failed.volume || failed.difficulty);

    // The estimate given back is the one written onto the day's search, with its stamp.
    for (const std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        const auto row = stored_today(phrases[i]);
        ASSERT_TRUE(row) << phrases[i];
        EXPECT_EQ(row->volume, (*measured)[i].volume) << phrases[i];
        EXPECT_EQ(row->difficulty, (*measured)[i].difficulty) << phrases[i];
        const auto provenance =
            read_estimate_provenance(*engine, Store::apple, "us", phrases[i], row->day);
        ASSERT_TRUE(provenance && *provenance) << phrases[i];
        EXPECT_EQ((*provenance)->metrics_version, 1U);
        EXPECT_EQ((*provenance)->bundle_version, 3U);
        EXPECT_EQ((*provenance)->inputs.result_count, i == 0 ? 3U : 2U);
    }

    // Without a store app there is no rank to find.
    project.store_app_id.reset();
    const auto again = measure_phrases(*engine, job(), project, "us", phrases, true);
    ASSERT_TRUE(again) << again.error().message;
    for (const auto& metric : *again) EXPECT_FALSE(metric.rank) << metric.phrase;
}

TEST_F(MeasurePhrasesTest, ThrottlingEndsTheMeasurementAndKeepsTheSearchesStored) {
    const auto project = measured_project();
    enqueue_apple_search({"1"});
    enqueue_apple_search({"2"});
    server.set_default("GET", testing::kFakeAppleSearchPath, testkit::fake_text(429, "slow down"));
    const std::vector<std::string> phrases{"one", "two", "three", "four", "five"};
    const auto measured = measure_phrases(*engine, job(), project, "us", phrases, true);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().code, codes::rate_limited);
    EXPECT_TRUE(stored_today("one"));
    EXPECT_TRUE(stored_today("two"));
    EXPECT_FALSE(stored_today("three"));
    EXPECT_FALSE(stored_today("four"));
}

TEST_F(MeasurePhrasesTest, NoPhrasesGiveNoRecords) {
    const auto measured = measure_phrases(*engine, job(), measured_project(), "us", {}, true);
    ASSERT_TRUE(measured) << measured.error().message;
    EXPECT_TRUE(measured->empty());
}

}  // namespace
}  // namespace vorlaquin::engine

namespace vorlaquin::engine {
namespace {

PhraseMetric measured_metric(std::string phrase, std::optional<std::uint8_t> volume,
                             std::optional<std::uint8_t> difficulty) {
    return {std::move(phrase), volume, difficulty, std::nullopt, std::nullopt};
}

std::vector<std::string> metric_phrases(const std::vector<PhraseMetric>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.phrase + ":" + std::to_string(m.volume.value_or(0)));
    return out;
}

TEST(MeasuredLists, AppendMergeAndUnionKeepEachPhraseOnce) {
    EXPECT_EQ(metric_phrases(append_new_metrics(
                  {}, {measured_metric("a", 1, 1), measured_metric("a", 2, 2)})),
              (std::vector<std::string>{"a:1"}));
    EXPECT_EQ(metric_phrases(append_new_metrics({measured_metric("t", 5, 5)},
                                                {measured_metric("t", 9, 9), measured_metric("s", 3, 3)})),
              (std::vector<std::string>{"t:5", "s:3"}));

    const std::vector<PhraseMetric> stored{measured_metric("kept", 10, 10),
                                           measured_metric("renewed", 20, 20)};
    const std::vector<PhraseMetric> fresh{
        measured_metric("kept", 11, std::nullopt), measured_metric("new", 30, 30),
        measured_metric("renewed", 21, 21), measured_metric("half", 40, std::nullopt)};
    EXPECT_EQ(metric_phrases(merge_measured_phrases(stored, fresh)),
              (std::vector<std::string>{"kept:10", "renewed:21", "new:30"}));

    EXPECT_EQ(union_phrases({"a", "b"}, {"b", "c", "c"}),
              (std::vector<std::string>{"a", "b", "c", "c"}));
}

}  // namespace
}  // namespace vorlaquin::engine
