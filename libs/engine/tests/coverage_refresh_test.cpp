// Listing coverage recomputed from the stored listings: which terms get a row, which listing
// covers them, and what a refresh keeps, deletes and logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "engine_fixture.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/coverage/listing_coverage.hpp"
#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {
namespace {

storage::StoredListing stored_listing(std::string locale, std::string title,
                                      std::optional<std::string> subtitle = std::nullopt) {
    storage::StoredListing listing;
    listing.locale = std::move(locale);
    listing.title = std::move(title);
    listing.subtitle = std::move(subtitle);
    return listing;
}

storage::TermRow coverage_term(std::int64_t keyword, std::string country, std::string phrase) {
    storage::TermRow term;
    term.keyword_id = keyword;
    term.country = std::move(country);
    term.phrase = std::move(phrase);
    return term;
}

TEST(ListingCoverageRows, TermsMeetTheListingOfTheirMarketLanguage) {
    CoverageSources sources;
    sources.listings = {stored_listing("en", "Notes Daily", "Jot it"),
                        stored_listing("en-US", "Other words")};
    sources.keywords = {storage::KeywordRow{}, storage::KeywordRow{}};
    sources.keywords[0].id = 1;
    sources.keywords[1].id = 2;
    sources.keywords[1].hidden = true;
    sources.markets = {"us", "zz", "gb"};
    sources.terms = {coverage_term(1, "us", "notes daily"), coverage_term(1, "gb", "daily jot"),
                     coverage_term(1, "de", "notizen"),     coverage_term(1, "zz", "anything"),
                     coverage_term(2, "us", "notes"),       coverage_term(1, "US", "notes")};
    const auto rows = compute_listing_coverage(Store::apple, sources);
    ASSERT_EQ(rows.size(), 2u);
    // The first listing in locale order that matches the market language covers it.
    EXPECT_EQ(rows[0], (storage::CoverageInput{"us", "notes daily", "title", 1, true}));
    EXPECT_EQ(rows[1], (storage::CoverageInput{"gb", "daily jot", "combined", 1, true}));

    sources.listings = {stored_listing("en-GB", "Notes Daily")};
    sources.terms = {coverage_term(1, "us", "notes daily")};
    EXPECT_TRUE(compute_listing_coverage(Store::apple, sources).empty());
    sources.listings = {stored_listing("en-US", "Nothing here")};
    EXPECT_EQ(compute_listing_coverage(Store::apple, sources),
              (std::vector<storage::CoverageInput>{{"us", "notes daily", std::nullopt, 1, false}}));
    sources.markets.clear();
    EXPECT_TRUE(compute_listing_coverage(Store::apple, sources).empty());
}

class CoverageLogSink final : public LogSink {
  public:
    bool enabled(LogLevel, std::string_view) const override { return true; }
    void write(const LogEvent& event) override {
        std::lock_guard lock(mutex);
        messages.emplace_back(event.message);
    }
    std::mutex mutex;
    std::vector<std::string> messages;
};

class CoverageRefreshTest : public testing::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        previous_ = set_log_sink(sink_);
        project_ = add_project("Notes", "123");
        db([&](storage::Connection& conn) -> storage::Status {
            VQ_TRY(storage::replace_project_markets(conn, project_, {"us"}));
            for (const char* label : {"notes daily", "habit"}) {
                const auto k = VQ_TRY(storage::insert_keyword(conn, project_, label,
                                                              storage::KeywordSource::manual,
                                                              storage::Section::idea, clock_->now()));
                keywords_.push_back(k.id);
                VQ_TRY(storage::upsert_term(conn, k.id, "us", label, storage::TermSource::verbatim,
                                            clock_->now()));
            }
            return {};
        });
    }
    void TearDown() override { set_log_sink(previous_); }
    void store_title(const std::string& title) {
        db([&](storage::Connection& conn) {
            return storage::upsert_listing(conn, project_, {"en-US", title},
                                           storage::ListingSource::console, clock_->now());
        });
    }
    std::vector<storage::CoverageRow> rows() {
        return db([&](storage::Connection& conn) {
            return storage::list_listing_coverage(conn, project_);
        });
    }
    int logged(const std::string& message) {
        std::lock_guard lock(sink_->mutex);
        return static_cast<int>(std::ranges::count(sink_->messages, message));
    }
    storage::ProjectRow project() {
        return db([&](storage::Connection& conn) { return storage::read_project(conn, project_); });
    }

    std::shared_ptr<CoverageLogSink> sink_ = std::make_shared<CoverageLogSink>();
    std::shared_ptr<LogSink> previous_;
    std::int64_t project_ = 0;
    std::vector<std::int64_t> keywords_;
};

TEST_F(CoverageRefreshTest, FlipsAreTimedAndLoggedAndHiddenKeywordsLoseTheirRow) {
    refresh_listing_coverage(*engine_, project());
    EXPECT_TRUE(rows().empty());  // no stored listing yet: nothing written

    store_title("Habit tracker");
    refresh_listing_coverage(*engine_, project());
    auto first = rows();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FALSE(first[0].covered);
    EXPECT_TRUE(first[1].covered);
    EXPECT_EQ(first[1].changed_at, std::nullopt);

    clock_->advance(std::chrono::minutes(5));
    store_title("Notes Daily");
    refresh_listing_coverage(*engine_, project());
    auto second = rows();
    EXPECT_TRUE(second[0].covered);
    EXPECT_EQ(second[0].changed_at, clock_->now());
    EXPECT_FALSE(second[1].covered);
    EXPECT_EQ(logged("listing coverage changed"), 1);

    clock_->advance(std::chrono::minutes(5));
    db([&](storage::Connection& conn) {
        return storage::set_keyword_hidden(conn, keywords_[1], true, clock_->now());
    });
    refresh_listing_coverage(*engine_, project());
    const auto third = rows();
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].keyword_id, keywords_[0]);
    EXPECT_EQ(third[0].changed_at, second[0].changed_at);
    EXPECT_EQ(logged("listing coverage changed"), 1);

    // A rival's project is never refreshed.
    auto rival = project();
    rival.kind = storage::ProjectKind::competitor;
    store_title("Other");
    refresh_listing_coverage(*engine_, rival);
    EXPECT_EQ(rows(), third);
}

}  // namespace
}  // namespace vorlaquin::engine
