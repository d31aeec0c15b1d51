#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/start_doc.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OptimizerStartDocTest : public testing::CommandsFixture {
  protected:
    void SetUp() override {
        CommandsFixture::SetUp();
        project_ = add_project_of(storage::ProjectKind::mine, Store::apple, "42", "Acme: Photo");
        state_changes();
    }
    OptimizerStartInput start_input() const {
        OptimizerStartInput input;
        input.project_id = project_;
        input.main_locale = "en-US";
        input.main_market = "us";
        input.current.locale = "en-US";
        input.current.title = "Acme: Photo";
        input.keywords_unknown = true;
        input.brand_terms = {"Acme"};
        return input;
    }
    std::int64_t project_ = 0;
};

TEST_F(OptimizerStartDocTest, KeepsOnlyThePublishRecordAndTheLinks) {
    ASSERT_TRUE(update_optimizer_doc(*engine_, project_, [](OptimizerDoc& doc) -> ApiStatus {
        doc.state.step = OptimizerStep::ready;
        ListingOption option;
        option.id = "opt-1";
        doc.state.options.push_back(option);
        doc.state.chosen_option_id = "opt-1";
        LocaleDraft draft;
        draft.locale = "de-DE";
        doc.state.locales.push_back(draft);
        doc.state.copy.description = "Old copy";
        doc.state.history.undo.push_back(HistoryStep{"edit", {}});
        doc.state.last_published_at = "2026-01-02T03:04:05Z";
        doc.state.last_published_version = "1.2";
        doc.state.links.marketing_url = "https://acme.example";
        doc.last_publish = wire::Value::string("2026-01-02");
        doc.measured.push_back(PhraseMetric{"photo", 10, 10, std::nullopt, 3});
        doc.next_option = 7;
        doc.strength = 40;
        return {};
    }));
    state_changes();

    ASSERT_TRUE(start_optimizer_doc(*engine_, project_, start_input()));
    const auto doc = load_optimizer_doc(*engine_, project_);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->state.step, OptimizerStep::scouting);
    EXPECT_THAT(doc->state.options, IsEmpty());
    EXPECT_EQ(doc->state.chosen_option_id, std::nullopt);
    EXPECT_THAT(doc->state.locales, IsEmpty());
    EXPECT_EQ(doc->state.copy.description, std::nullopt);
    EXPECT_THAT(doc->state.history.undo, IsEmpty());
    EXPECT_THAT(doc->measured, IsEmpty());
    EXPECT_EQ(doc->strength, std::nullopt);
    EXPECT_EQ(doc->next_option, 1u);
    EXPECT_EQ(doc->state.main_locale, "en-US");
    EXPECT_EQ(doc->state.main_market, "us");
    EXPECT_EQ(doc->state.current.title, "Acme: Photo");
    EXPECT_TRUE(doc->state.keywords_unknown);
    EXPECT_THAT(doc->brand_terms, ElementsAre("Acme"));
    EXPECT_EQ(doc->state.project_id, std::to_string(project_));
    EXPECT_EQ(doc->state.last_published_at, "2026-01-02T03:04:05Z");
    EXPECT_EQ(doc->state.last_published_version, "1.2");
    EXPECT_EQ(doc->state.links.marketing_url, "https://acme.example");
    EXPECT_TRUE(doc->last_publish.has_value());
    EXPECT_EQ(state_changes().size(), 1u);
}

TEST_F(OptimizerStartDocTest, AFirstStartHasNoPublishRecord) {
    ASSERT_TRUE(start_optimizer_doc(*engine_, project_, start_input()));
    const auto doc = load_optimizer_doc(*engine_, project_);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->state.step, OptimizerStep::scouting);
    EXPECT_FALSE(doc->last_publish.has_value());
    EXPECT_EQ(doc->state.last_published_at, std::nullopt);
    EXPECT_EQ(doc->state.links.marketing_url, std::nullopt);
    EXPECT_FALSE(start_optimizer_doc(*engine_, 999, start_input()).has_value());
}

TEST_F(OptimizerStartDocTest, StoredListingOfTheMarketLanguage) {
    db([&](storage::Connection& conn) {
        storage::ListingCopy copy;
        copy.locale = "en-us";
        copy.title = "Acme Photo";
        return storage::upsert_listing(conn, project_, copy, storage::ListingSource::public_page,
                                       clock_->now());
    });
    const auto stored = load_stored_listing(*engine_, project_, "en-us");
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->has_value());
    EXPECT_EQ((*stored)->title, "Acme Photo");
    EXPECT_EQ(load_stored_listing(*engine_, project_, "de-DE").value(), std::nullopt);

    rules::MarketInfo market;
    market.keywordLocale = "en-US";
    market.listingLocales = {"en-GB"};
    EXPECT_TRUE(listing_if_market_locale(*stored, market).has_value());
    rules::Listing british = **stored;
    british.locale = "en-GB";
    EXPECT_FALSE(listing_if_market_locale(british, market).has_value());
    market.keywordLocale.reset();
    EXPECT_TRUE(listing_if_market_locale(british, market).has_value());
    market.listingLocales.clear();
    market.searchLanguage = "en";
    EXPECT_TRUE(listing_if_market_locale(british, market).has_value());
    EXPECT_FALSE(listing_if_market_locale(std::nullopt, market).has_value());

    EXPECT_EQ(require_test_market(nullptr, "xx-YY").error().message,
              "no test market for locale \"xx-YY\"");
    EXPECT_EQ(require_test_market(&market, "en-US").value(), &market);
}

TEST_F(OptimizerStartDocTest, BrandTermFromTheName) {
    struct Case {
        storage::ProjectKind kind;
        const char* name;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {storage::ProjectKind::mine, "Acme - Big: Photo Editor", {"Acme - Big"}},
        {storage::ProjectKind::mine, " Acme  - Photo | Editor", {"Acme"}},
        {storage::ProjectKind::mine, "Acme | Photo", {"Acme"}},
        {storage::ProjectKind::mine, "Acme \u2013 Photo", {"Acme"}},
        {storage::ProjectKind::mine, "Acme \u2014 Photo", {}},
        {storage::ProjectKind::mine, "Photo Editor", {}},
        {storage::ProjectKind::mine, ": Photo", {}},
        {storage::ProjectKind::competitor, "Acme: Photo", {}},
        {storage::ProjectKind::brainstorm, "Acme: Photo", {}},
    };
    for (const Case& c : cases) {
        storage::ProjectRow row;
        row.kind = c.kind;
        row.name = c.name;
        EXPECT_EQ(brand_terms_from_name(row), c.expected) << c.name;
    }
}

TEST_F(OptimizerStartDocTest, ConsoleLinkAndPhrasesOfOneCountry) {
    EXPECT_FALSE(has_console_link(*engine_, project(project_)));
    EXPECT_FALSE(has_console_link(*engine_, project(add_idea())));

    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 50; ++i) {
        pairs.emplace_back("us", "p" + std::to_string(i));
        pairs.emplace_back("US", "upper" + std::to_string(i));
    }
    const std::vector<std::string> got = phrases_in_country(pairs, "us", 30);
    ASSERT_EQ(got.size(), 30u);
    EXPECT_EQ(got.front(), "p0");
    EXPECT_EQ(got.back(), "p29");
    EXPECT_THAT(phrases_in_country(pairs, "us", 0), IsEmpty());
}

}  // namespace
}  // namespace vorlaquin::engine
