#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/checks/provenance.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {
namespace {

class ProvenanceTest : public testing::EngineFixture {
  protected:
    Day day() { return *parse_day("2026-12-01"); }

    // Stores a search of "notes" in us and sets its six estimate columns from SQL literals.
    void store_with(const std::string& assignments) {
        db([&](storage::Connection& conn) -> storage::Status {
            std::vector<std::string> ids{"1"};
            std::vector<AppSummary> top;
            storage::SnapshotWrite page;
            page.country = "us";
            page.phrase = "notes";
            page.day = day();
            page.result_ids = &ids;
            page.top = &top;
            page.checked_at = clock_->now();
            VQ_TRY(storage::save_serp_snapshot(conn, page, std::nullopt, false));
            return conn.execute_batch("UPDATE serp_snapshots SET " + assignments);
        });
    }

    std::optional<StoredProvenance> read() {
        auto got = read_estimate_provenance(*engine_, Store::apple, "us", " notes ", day());
        EXPECT_TRUE(got) << got.error().message;
        return got ? *got : std::nullopt;
    }
};

constexpr const char* kProvenanceInputs =
    R"('{"result_count":120,"top_considered":10,"with_details":9,"autocomplete":{"kind":"suggested","prefix_chars":3,"position":2},"density":{"value":0.8125,"source":"measured"}}')";

TEST_F(ProvenanceTest, IncompleteOrUnreadableRecordsAreNone) {
    EXPECT_FALSE(read());  // no row at all
    store_with("est_metrics_version = NULL");
    EXPECT_FALSE(read());
    store_with("est_metrics_version = 1, est_confidence = 'high', est_inputs = '{}', "
               "est_computed_at = 1700000000000");
    EXPECT_FALSE(read());
}

TEST_F(ProvenanceTest, ViewsFormulaFingerprintAndInputs) {
    store_with(std::string("est_metrics_version = 1, est_bundle_version = 12, "
                           "est_confidence = 'medium', est_computed_at = 1700000000000, "
                           "est_scoring_fp = '00000000000000AB', est_inputs = ") +
               kProvenanceInputs);
    const auto stored = read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->scoring_fp, 0xABU);

    auto v = provenance_view(*stored, 0xABU);
    EXPECT_EQ(v.confidence, EstimateConfidence::medium);
    EXPECT_EQ(v.formula, "12.1");
    EXPECT_EQ(v.scoring_fingerprint, "00000000000000ab");
    EXPECT_FALSE(v.older_formula);
    EXPECT_EQ(v.result_count, 120U);
    EXPECT_EQ(v.with_details, 9U);
    EXPECT_EQ(v.autocomplete, AutocompleteOutcome::suggested);
    EXPECT_EQ(v.autocomplete_prefix, 3U);
    EXPECT_EQ(v.autocomplete_position, 2U);
    EXPECT_DOUBLE_EQ(v.density, 0.8125);
    EXPECT_EQ(v.density_source, DensityOrigin::measured);

    EXPECT_TRUE(provenance_view(*stored, 0xACU).older_formula);
    EXPECT_FALSE(provenance_view(*stored, std::nullopt).older_formula);

    StoredProvenance bare = *stored;
    bare.bundle_version.reset();
    bare.metrics_version = 0;
    bare.inputs.autocomplete.kind = storage::AutocompleteKind::missing;
    v = provenance_view(bare, std::nullopt);
    EXPECT_EQ(v.formula, "\u2013.0");
    EXPECT_TRUE(v.older_formula);
    EXPECT_FALSE(v.autocomplete_prefix);
    EXPECT_FALSE(v.autocomplete_position);
}

TEST_F(ProvenanceTest, FingerprintsThatAreNotSixteenHexDigitsAreNotRecorded) {
    for (const char* fp : {"'+00000000000000a'", "'000000000000000g'"}) {
        store_with(std::string("est_metrics_version = 1, est_confidence = 'low', "
                               "est_computed_at = 1700000000000, est_scoring_fp = ") +
                   fp + ", est_inputs = " + kProvenanceInputs);
        const auto stored = read();
        ASSERT_TRUE(stored) << fp;
        EXPECT_FALSE(stored->scoring_fp) << fp;
        EXPECT_FALSE(provenance_view(*stored, 1U).older_formula) << fp;
    }
}

}  // namespace
}  // namespace vorlaquin::engine
