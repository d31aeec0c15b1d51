#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/listing_coverage.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"
#include "vorlaquin/testkit/paths.hpp"


namespace vorlaquin::engine {
namespace {

// The engine clock's start: 2023-11-14T22:13:20Z.
class BoardViewTest : public testing::CommandsFixture {
  protected:
    Day board_today() { return utc_day(clock_->now()); }

    std::int64_t board_keyword(std::int64_t project, const std::string& label,
                               storage::Section section, bool hidden = false) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            const auto kw = VQ_TRY(storage::insert_keyword(
                conn, project, label, storage::KeywordSource::manual, section, clock_->now()));
            for (const auto& country : VQ_TRY(storage::list_project_markets(conn, project))) {
                VQ_TRY(storage::upsert_term(conn, kw.id, country, label,
                                            storage::TermSource::verbatim, clock_->now()));
            }
            if (hidden) VQ_TRY(storage::set_keyword_hidden(conn, kw.id, true, clock_->now()));
            return kw.id;
        });
    }

    // A stored search `days_ago` whose results put "me" at `position` (none: not listed), the
    // other apps with growing rating counts.
    void board_search(const std::string& country, const std::string& phrase, int days_ago,
                      std::optional<std::size_t> position, std::optional<std::uint8_t> volume,
                      std::optional<std::uint8_t> difficulty) {
        db([&](storage::Connection& conn) -> storage::Status {
            std::vector<std::string> ids;
            std::vector<AppSummary> top;
            for (std::size_t i = 1; i <= 12; ++i) {
                AppSummary app;
                app.id = position && i == *position ? "me" : "app" + std::to_string(i);
                app.name = "App " + std::to_string(i);
                app.rating_count = i * 100;
                ids.push_back(app.id);
                top.push_back(std::move(app));
            }
            const Day day = board_today() - std::chrono::days(days_ago);
            return storage::upsert_snapshot(conn, Store::apple, country, phrase, day, ids, top,
                                            volume, difficulty, day_start(day));
        });
    }

    std::string board_text(std::int64_t project) {
        auto board = board_view(*engine_, std::to_string(project));
        EXPECT_TRUE(board.has_value()) << board.error().message;
        if (!board) return {};
        JsonTextSink sink;
        write_board(sink, *board);
        EXPECT_FALSE(sink.error().has_value());
        return sink.take();
    }

    Board board_of(std::int64_t project) {
        auto board = board_view(*engine_, std::to_string(project));
        EXPECT_TRUE(board.has_value()) << board.error().message;
        return board ? std::move(*board) : Board{};
    }

    std::int64_t seed_own_project() {
        const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me",
                                      "Acme Notes: Daily Journal", {"us", "gb"});
        const auto listed = board_keyword(p, "daily journal", storage::Section::listing);
        board_keyword(p, "gratitude diary", storage::Section::idea);
        board_keyword(p, "notes", storage::Section::listing, true);
        board_search("us", "daily journal", 0, 10, 55, 40);
        board_search("us", "daily journal", 7, 12, 50, 42);
        board_search("gb", "daily journal", 0, 11, 30, 20);
        board_search("us", "gratitude diary", 1, std::nullopt, 20, 70);
        db([&](storage::Connection& conn) -> storage::Status {
            storage::ListingCopy copy;
            copy.locale = "en-US";
            copy.title = "Acme Notes: Daily Journal";
            copy.subtitle = "Private mood tracker & planner";
            VQ_TRY(storage::upsert_listing(conn, p, copy, storage::ListingSource::console,
                                           clock_->now()));
            VQ_TRY(storage::upsert_avoid_phrase(conn, p, "Free Journal", "too broad",
                                                clock_->now()));
            VQ_TRY(storage::save_listing_coverage(
                conn, p, {{"us", "daily journal", "title", listed, false}}, clock_->now()));
            clock_->advance(std::chrono::hours(1));
            VQ_TRY(storage::save_listing_coverage(
                conn, p, {{"us", "daily journal", "title", listed, true}}, clock_->now()));
            storage::PopularityReading reading;
            reading.country = "us";
            reading.phrase = "daily journal";
            reading.score = 48;
            reading.raw = 47.6;
            reading.fetched_at = clock_->now();
            return storage::upsert_popularity_reading(conn, reading);
        });
        return p;
    }
};

std::string board_golden_path() {
    return testkit::source_path("libs/engine/tests/data/views/board_golden.json").string();
}

TEST_F(BoardViewTest, SeededOwnProjectMatchesTheGoldenBoard) {
    const auto p = seed_own_project();
    const auto text = board_text(p);
    const auto path = board_golden_path();
    if (std::getenv("VQ_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path) << nlohmann::ordered_json::parse(text).dump(2) << '\n';
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "missing " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", golden.str());
}

TEST_F(BoardViewTest, SectionsCountsAndSummariesFollowTheCells) {
    const auto p = seed_own_project();
    const auto board = board_of(p);
    ASSERT_EQ(board.sections.size(), 3u);
    ASSERT_EQ(board.sections[0].rows.size(), 1u);
    ASSERT_EQ(board.sections[1].rows.size(), 1u);
    ASSERT_EQ(board.sections[2].rows.size(), 1u);
    const auto& row = board.sections[0].rows[0];
    EXPECT_EQ(row.label, "daily journal");
    // Rank 10 in us counts in top10, rank 11 in gb does not.
    EXPECT_EQ(row.summary.top10, 1u);
    EXPECT_EQ(row.summary.ranked, 2u);
    EXPECT_EQ(row.summary.best_rank, 10u);
    EXPECT_EQ(row.cells.at("us").prev_rank, 12u);
    ASSERT_EQ(row.cells.at("us").history.size(), 2u);
    // The pool of ten rating counts (100 .. 1000, "me" at 10 counting too) takes the sixth.
    EXPECT_EQ(row.summary.reviews_median, 600u);
    EXPECT_EQ(row.cells.at("us").listing_cover, ListingCover::title);
    EXPECT_EQ(row.cells.at("gb").listing_cover, std::nullopt);
    ASSERT_TRUE(board.listing_coverage.has_value());
    ASSERT_EQ(board.listing_coverage->now_covered.size(), 1u);
    EXPECT_EQ(board.listing_coverage->now_covered[0].markets, (std::vector<std::string>{"us"}));
    // "notes" is both tracked and a brand word: never offered, though its singular is "note".
    std::vector<std::string> words;
    for (const auto& w : board.untracked_words) words.push_back(w.word);
    EXPECT_EQ(std::count(words.begin(), words.end(), "notes"), 0);
    ASSERT_FALSE(board.untracked_words.empty());
    EXPECT_EQ(board.untracked_words[0].field, WordField::subtitle);
    ASSERT_EQ(board.avoid.size(), 1u);
    EXPECT_EQ(board.avoid[0].phrase, "free journal");
    ASSERT_EQ(board.markets.size(), 2u);
    EXPECT_EQ(board.competitors_by_market.size(), 2u);
    // A keyword without checks: its cells are unchecked.
    const auto& idea = board.sections[1].rows[0];
    EXPECT_EQ(idea.cells.at("gb").verdict, CellVerdict::unchecked);
    EXPECT_EQ(idea.cells.at("gb").calibration, EstimateCalibration::unchecked);
}

TEST_F(BoardViewTest, UnknownOrMalformedProjectsFail) {
    const auto malformed = board_view(*engine_, "abc");
    ASSERT_FALSE(malformed.has_value());
    EXPECT_EQ(malformed.error().code, "invalid_input");
    const auto missing = board_view(*engine_, "99");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, "not_found");
}

TEST_F(BoardViewTest, CompetitorProjectsHaveNoListingWordsOrCoverage) {
    const auto p = add_project_of(storage::ProjectKind::competitor, Store::apple, "me",
                                  "Rival Journal", {"us"});
    board_keyword(p, "journal", storage::Section::listing);
    const auto board = board_of(p);
    EXPECT_TRUE(board.untracked_words.empty());
    EXPECT_FALSE(board.listing_coverage.has_value());
    EXPECT_EQ(board.project.kind, ProjectKind::competitor);
}

// ---- cells

storage::BoardTermRecord board_term(std::optional<std::uint32_t> rank, std::uint8_t volume,
                                    std::uint8_t difficulty) {
    storage::BoardTermRecord term;
    term.country = "de";
    term.phrase = "mood diary";
    storage::SerpPoint point;
    point.day = *parse_day("2024-05-01");
    point.rank = rank;
    point.volume = volume;
    point.difficulty = difficulty;
    term.latest = point;
    term.history = {point};
    return term;
}

TEST_F(BoardViewTest, BelowTheFloorThePopularityDriverCapsDemandToTheFloorLessTheMargin) {
    auto tables = scoring_bundle(*engine_);
    ASSERT_NE(tables, nullptr);
    auto adjusted = *tables;
    adjusted.popularity_floor.margin = 1;
    auto term = board_term(std::nullopt, 60, 30);
    term.unreported = true;
    const auto cell = build_board_cell(Store::apple, MetricDriver::popularity, false, term, 30,
                                       EstimateCalibration::calibrated, &adjusted, "Acme");
    EXPECT_EQ(cell.estimate.volume, 60);
    EXPECT_EQ(cell.demand, 29);
    EXPECT_EQ(cell.demand_source, AdsDemandBasis::estimate);
    EXPECT_EQ(cell.pop_state, PopularityState::below_floor);
    EXPECT_EQ(cell.pop_floor, 30);
    // Its opportunity is that of a volume of 29.
    auto plain = board_term(std::nullopt, 29, 30);
    const auto reference = build_board_cell(Store::apple, MetricDriver::estimate, false, plain,
                                            std::nullopt, EstimateCalibration::calibrated,
                                            &adjusted, "Acme");
    EXPECT_EQ(cell.opportunity, reference.opportunity);
    ASSERT_TRUE(cell.opportunity.has_value());
}

TEST_F(BoardViewTest, VerdictsFollowTheThresholds) {
    auto tables = scoring_bundle(*engine_);
    ASSERT_NE(tables, nullptr);
    const auto& t = tables->verdict;
    struct Case {
        std::optional<std::uint32_t> rank;
        std::uint8_t volume;
        std::uint8_t difficulty;
        bool in_listing;
        std::string phrase;
        CellVerdict verdict;
    };
    const std::uint8_t healthy = 100;
    const Case cases[] = {
        {t.winning_max_rank, healthy, 50, true, "mood diary", CellVerdict::winning},
        {t.winning_max_rank + 1, healthy, 50, true, "mood diary",
         t.winning_max_rank + 1 <= t.climb_max_rank ? CellVerdict::climb : CellVerdict::opportunity},
        {std::nullopt, healthy, t.beatable_difficulty, true, "mood diary", CellVerdict::opportunity},
        {std::nullopt, healthy, static_cast<std::uint8_t>(t.beatable_difficulty + 1), true,
         "mood diary", CellVerdict::tough},
        {1, 0, 50, true, "mood diary", CellVerdict::replace},
        {1, 0, 50, false, "mood diary", CellVerdict::drop},
        {1, 0, 50, false, "acme diary", CellVerdict::brand},
    };
    for (const auto& c : cases) {
        auto term = board_term(c.rank, c.volume, c.difficulty);
        term.phrase = c.phrase;
        const auto cell = build_board_cell(Store::apple, MetricDriver::estimate, c.in_listing, term,
                                           std::nullopt, EstimateCalibration::native,
                                           tables.get(), "Acme");
        EXPECT_EQ(cell.verdict, c.verdict) << c.phrase << " rank " << c.rank.value_or(0);
    }
    // An empty brand never makes a brand verdict.
    auto term = board_term(1, 0, 50);
    EXPECT_EQ(build_board_cell(Store::apple, MetricDriver::estimate, false, term, std::nullopt,
                               EstimateCalibration::native, tables.get(), "")
                  .verdict,
              CellVerdict::drop);
}

TEST(BoardSignals, CalibrationAndFloorsFollowTheStoredRows) {
    const Day day = *parse_day("2024-05-01");
    DensityMap densities{{{"de", day}, 0.4}, {{"fr", day}, std::nullopt}};
    EXPECT_EQ(store_calibration(densities, Store::apple, "de", std::nullopt),
              EstimateCalibration::unchecked);
    EXPECT_EQ(store_calibration(densities, Store::apple, "us", day), EstimateCalibration::native);
    EXPECT_EQ(store_calibration(densities, Store::google, "de", day), EstimateCalibration::native);
    EXPECT_EQ(store_calibration(densities, Store::apple, "de", day),
              EstimateCalibration::calibrated);
    EXPECT_EQ(store_calibration(densities, Store::apple, "fr", day),
              EstimateCalibration::uncalibrated);
    EXPECT_DOUBLE_EQ(density_factor(densities, Store::apple, "de", day), 0.4);
    EXPECT_DOUBLE_EQ(density_factor(densities, Store::apple, "fr", day), 1.0);

    storage::BoardTermRecord term;
    storage::PopularityReading at_floor;
    at_floor.score = 45;
    term.popularity = {at_floor};
    EXPECT_EQ(cell_demand(Store::apple, MetricDriver::estimate, term, 50, std::nullopt, nullptr)
                  .pop_state,
              PopularityState::at_floor);
    term.popularity[0].score = 46;
    EXPECT_EQ(cell_demand(Store::apple, MetricDriver::estimate, term, 50, std::nullopt, nullptr)
                  .pop_state,
              PopularityState::listed);
    term.popularity[0].source = storage::PopularitySource::google_ads_planner;
    EXPECT_EQ(cell_demand(Store::google, MetricDriver::estimate, term, 50, std::nullopt, nullptr)
                  .pop_state,
              PopularityState::listed);
    term.popularity.clear();
    const auto unknown =
        cell_demand(Store::google, MetricDriver::estimate, term, 50, std::nullopt, nullptr);
    EXPECT_EQ(unknown.pop_state, PopularityState::unknown);
    EXPECT_EQ(unknown.floor, std::nullopt);
}

class BoardWithoutTablesTest : public BoardViewTest {
  protected:
    struct NoBundle final : DataBundleSource {
        Result<std::shared_ptr<const DataBundle>, std::string> current() override {
            return unexpected(std::string("no bundle here"));
        }
    };
    void configure(EngineConfig& config) override {
        config.data_bundle = std::make_shared<NoBundle>();
    }
};

TEST_F(BoardWithoutTablesTest, CheckedCellsAreUnknownWithoutOpportunity) {
    const auto p = add_project_of(storage::ProjectKind::mine, Store::apple, "me", "Notes", {"us"});
    board_keyword(p, "daily journal", storage::Section::listing);
    board_search("us", "daily journal", 0, 3, 80, 20);
    const auto board = board_of(p);
    const auto& cell = board.sections[0].rows.at(0).cells.at("us");
    EXPECT_EQ(cell.verdict, CellVerdict::unknown);
    EXPECT_EQ(cell.opportunity, std::nullopt);
    EXPECT_EQ(board.sections[0].rows[0].summary.verdict, CellVerdict::unknown);
}

}  // namespace
}  // namespace vorlaquin::engine
