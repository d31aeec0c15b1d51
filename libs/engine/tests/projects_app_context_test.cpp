#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {
namespace {

using AppContextDescriptions = std::vector<std::pair<std::string, std::optional<std::string>>>;

class AppContextTest : public testing::EngineFixture {
  protected:
    storage::ProjectRow project(Store store = Store::apple) {
        const auto id = add_project("Snapkit", std::to_string(++app_ids_), store);
        return db([&](storage::Connection& conn) { return storage::read_project(conn, id); });
    }

    void store_listings(const storage::ProjectRow& row, const AppContextDescriptions& listings) {
        db([&](storage::Connection& conn) -> storage::Status {
            for (const auto& [locale, description] : listings) {
                storage::ListingCopy copy{.locale = locale, .title = "Title " + locale};
                copy.description = description;
                VQ_TRY(storage::upsert_listing(conn, row.id, copy, storage::ListingSource::console,
                                               clock_->now()));
            }
            return {};
        });
    }

    std::optional<std::string> brief_of(const storage::ProjectRow& row) {
        auto context = load_project_listings(*engine_, row);
        EXPECT_TRUE(context) << context.error().message;
        return context ? context->brief : std::nullopt;
    }

    int app_ids_ = 100;
};

TEST_F(AppContextTest, BriefComesFromTheProjectUnlessBlankThenFromAnEnglishListingFirst) {
    struct Case {
        const char* name;
        std::optional<std::string> project_brief;
        AppContextDescriptions listings;
        std::optional<std::string> brief;
    };
    const Case cases[] = {
        {"own brief kept with its spaces", "  A camera app  ", {{"en-US", "Listing text"}},
         "  A camera app  "},
        {"blank own brief", "   ", {{"en-US", " Listing text "}}, "Listing text"},
        {"english before german", std::nullopt,
         {{"de-DE", "Deutscher Text"}, {"en-US", "English text"}}, "English text"},
        {"blank english description", std::nullopt,
         {{"de-DE", "Deutscher Text"}, {"en-US", " \n "}}, "Deutscher Text"},
        {"upper-case locale with underscore", std::nullopt,
         {{"de-DE", "Deutscher Text"}, {"EN_gb", "British text"}}, "British text"},
        {"one-letter locale is not english", std::nullopt,
         {{"d", "First text"}, {"e", "Other text"}}, "First text"},
        {"no descriptions", std::nullopt, {{"en-US", std::nullopt}, {"fr-FR", "  "}},
         std::nullopt},
        {"no listings", std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = project();
        row.brief = c.project_brief;
        store_listings(row, c.listings);
        EXPECT_EQ(brief_of(row), c.brief);
    }
}

TEST(AppContextBrief, LongDescriptionsAreCutAtTheLastLineBreakElseSpaceWithinTwoThousand) {
    const std::string line(99, 'a');  // 100 characters with its line break
    std::string with_breaks;
    while (with_breaks.size() < 2500) with_breaks += line + "\n";
    std::string with_spaces;
    while (with_spaces.size() < 2500) with_spaces += line + " ";
    const std::string exact = std::string(1999, 'b') + "é";

    // 20 lines of 100 fill the 2000 characters exactly; the cut drops the 20th line's break.
    EXPECT_EQ(brief_from_description(with_breaks), with_breaks.substr(0, 1999));
    EXPECT_EQ(brief_from_description(with_spaces), with_spaces.substr(0, 1999));
    EXPECT_EQ(brief_from_description(std::string(2500, 'c')), std::string(2000, 'c'));
    EXPECT_EQ(brief_from_description("  " + exact + "\n"), exact);

    // Trailing white space before the cut goes too; characters are counted, not bytes.
    std::string accented = std::string(10, 'x') + " \t\n" + std::string(1990, 'y');
    for (int i = 0; i < 600; ++i) accented += "ü";
    EXPECT_EQ(brief_from_description(accented), std::string(10, 'x'));
}

TEST_F(AppContextTest, ContextCarriesNameStoreAndAvoidedPhrasesButNoNameForABrainstorm) {
    auto row = project(Store::google);
    db([&](storage::Connection& conn) -> storage::Status {
        VQ_TRY(storage::upsert_avoid_phrase(conn, row.id, "free camera", std::nullopt,
                                            clock_->now()));
        VQ_TRY(storage::upsert_avoid_phrase(conn, row.id, "selfie", std::nullopt, clock_->now()));
        return {};
    });
    auto context = load_project_listings(*engine_, row);
    ASSERT_TRUE(context) << context.error().message;
    EXPECT_EQ(context->app_name, "Snapkit");
    EXPECT_EQ(context->store, Store::google);
    EXPECT_EQ(context->avoid, (std::vector<std::string>{"free camera", "selfie"}));

    row.kind = storage::ProjectKind::brainstorm;
    context = load_project_listings(*engine_, row);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->app_name, std::nullopt);
}

TEST_F(AppContextTest, AFailedListingsReadOnlyDropsTheBriefAFailedAvoidReadFails) {
    const auto row = project();
    store_listings(row, {{"en-US", "English text"}});
    db([](storage::Connection& conn) { return conn.execute_batch("DROP TABLE listings"); });
    auto context = load_project_listings(*engine_, row);
    ASSERT_TRUE(context) << context.error().message;
    EXPECT_EQ(context->brief, std::nullopt);

    db([](storage::Connection& conn) { return conn.execute_batch("DROP TABLE keyword_avoid"); });
    EXPECT_FALSE(load_project_listings(*engine_, row));
}

TEST_F(AppContextTest, MarketListingIsTheOneInTheMainMarketsLanguageElseTheFirst) {
    struct Case {
        const char* country;
        std::vector<std::string> stored;
        std::optional<std::string> picked;
    };
    // us lists "en-US" first, gb "en-GB", jp "ja".
    const Case cases[] = {
        {"us", {"de-DE", "en-US"}, "en-US"},
        {"us", {"fr-FR", "ja"}, "fr-FR"},
        {"us", {"de-DE", "en"}, "en"},
        {"gb", {"en-US", "en-GB"}, "en-GB"},
        {"jp", {"en-US", "ja"}, "ja"},
        {"us", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        auto row = project();
        row.main_country = c.country;
        AppContextDescriptions listings;
        for (const auto& locale : c.stored) listings.emplace_back(locale, "Text");
        store_listings(row, listings);
        auto listing = load_market_listing(*engine_, row);
        ASSERT_TRUE(listing) << listing.error().message;
        ASSERT_EQ(listing->has_value(), c.picked.has_value());
        if (c.picked) {
            EXPECT_EQ((*listing)->locale, *c.picked);
            EXPECT_EQ((*listing)->title, "Title " + *c.picked);
        }
    }
}

TEST_F(AppContextTest, AnUnknownMainCountryIsInvalidInput) {
    auto row = project();
    row.main_country = "zz";
    const auto listing = load_market_listing(*engine_, row);
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error(), api_error("invalid_input", "unknown market \"zz\""));
}

}  // namespace
}  // namespace vorlaquin::engine
