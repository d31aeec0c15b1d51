// Reading an app's current listing: from its developer console (App Store Connect, Google Play
// edits) with the fallback signalled by giving nothing, and from the public store page of one
// market. Consoles and stores are fakes on 127.0.0.1.
#include <gtest/gtest.h>

#include "consoles_store_fixture.hpp"
#include "vorlaquin/engine/consoles/listing_read.hpp"
#include "vorlaquin/engine/stores/markets.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

using ListingReadJson = nlohmann::json;

constexpr std::string_view kListingReadFallbackLog =
    "console listing read failed; using public listing";
constexpr std::string_view kListingReadAscApp = "/v1/apps/900/appStoreVersions";
constexpr std::string_view kListingReadAscInfos = "/v1/apps/900/appInfos";

std::string listing_read_data(const std::vector<ListingReadJson>& items) {
    return ListingReadJson{{"data", ListingReadJson(items)}}.dump();
}

ListingReadJson listing_read_version(const std::string& id, const std::string& number,
                                     const std::string& state) {
    return {{"type", "appStoreVersions"},
            {"id", id},
            {"attributes",
             {{"versionString", number}, {"appStoreState", state}, {"platform", "IOS"}}}};
}

ListingReadJson listing_read_version_text(const std::string& locale, const std::string& keywords) {
    return {{"type", "appStoreVersionLocalizations"},
            {"id", "vl-" + locale},
            {"attributes", {{"locale", locale}, {"keywords", keywords}, {"description", "D"}}}};
}

std::string listing_read_query_value(const testkit::RecordedRequest& request,
                                     std::string_view key) {
    const std::string query = request.query();
    const std::string needle = std::string(key) + "=";
    std::size_t at = 0;
    while (at <= query.size()) {
        const std::size_t amp = query.find('&', at);
        const std::string piece = query.substr(at, amp == std::string::npos ? amp : amp - at);
        if (piece.starts_with(needle)) return piece.substr(needle.size());
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return "<absent>";
}

class ListingReadTest : public ConsolesStoreFixture {
  protected:
    // An own App Store project (app 900) linked to a connected App Store Connect key.
    storage::ProjectRow asc_project() {
        const auto account = add_asc_account("Key", "asc-ref");
        return project_row(add_app(Store::apple, "900", storage::ProjectKind::mine, account));
    }
    storage::ProjectRow play_project(const std::string& package) {
        const auto account = add_play_account("Play", "play-ref", {package});
        return project_row(add_app(Store::google, package, storage::ProjectKind::mine, account));
    }
};

TEST_F(ListingReadTest, LiveAppStoreVersionsAreReadFromTheHighestAndMissingAppInfosLeaveNoTitle) {
    const auto project = asc_project();
    asc_.enqueue("GET", kListingReadAscApp,
                 testkit::fake_json(listing_read_data(
                     {listing_read_version("v210", "2.10", "READY_FOR_SALE"),
                      listing_read_version("v29", "2.9", "READY_FOR_SALE")})));
    asc_.enqueue("GET", kListingReadAscInfos, testkit::fake_json(listing_read_data({})));
    asc_.enqueue("GET", "/v1/appStoreVersions/v210/appStoreVersionLocalizations",
                 testkit::fake_json(listing_read_data({listing_read_version_text("en-US", "k10"),
                                                       listing_read_version_text("de-DE", "k10de")})));

    auto read = read_console_listing(*engine_, project);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(read->has_value());
    const auto& listings = **read;
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_EQ(listings[0].locale, "de-DE");
    EXPECT_EQ(listings[0].keywords, "k10de");
    EXPECT_EQ(listings[1].locale, "en-US");
    EXPECT_EQ(listings[1].keywords, "k10");
    EXPECT_EQ(listings[1].description, "D");
    EXPECT_FALSE(listings[1].title.has_value());
    EXPECT_FALSE(listings[1].subtitle.has_value());

    const auto asked = asc_.requests_to(kListingReadAscApp);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].query().find("filter[platform]=IOS"), std::string::npos) << asked[0].query();
    EXPECT_TRUE(asc_.requests_to("/v1/appStoreVersions/v29/appStoreVersionLocalizations").empty());
}

TEST_F(ListingReadTest, TheEditableVersionAndAppInfoGiveTheTextsOfEveryLocale) {
    const auto project = asc_project();
    asc_.enqueue("GET", kListingReadAscApp,
                 testkit::fake_json(listing_read_data(
                     {listing_read_version("v3", "3.0", "READY_FOR_SALE"),
                      listing_read_version("v2", "2.0", "PREPARE_FOR_SUBMISSION")})));
    asc_.enqueue("GET", kListingReadAscInfos,
                 testkit::fake_json(listing_read_data(
                     {{{"type", "appInfos"}, {"id", "live"}, {"attributes", {{"state", "READY_FOR_DISTRIBUTION"}}}},
                      {{"type", "appInfos"}, {"id", "draft"}, {"attributes", {{"state", "PREPARE_FOR_SUBMISSION"}}}}})));
    asc_.enqueue("GET", "/v1/appInfos/draft/appInfoLocalizations",
                 testkit::fake_json(listing_read_data(
                     {{{"type", "appInfoLocalizations"},
                       {"id", "il"},
                       {"attributes", {{"locale", "en-US"}, {"name", "Draft"}, {"subtitle", "Sub"}}}}})));
    asc_.enqueue("GET", "/v1/appStoreVersions/v2/appStoreVersionLocalizations",
                 testkit::fake_json(listing_read_data({listing_read_version_text("en-US", "k2")})));

    auto read = read_console_listing(*engine_, project);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(read->has_value());
    ASSERT_EQ((*read)->size(), 1u);
    const auto& listing = (*read)->front();
    EXPECT_EQ(listing.title, "Draft");
    EXPECT_EQ(listing.subtitle, "Sub");
    EXPECT_EQ(listing.keywords, "k2");
    EXPECT_TRUE(asc_.requests_to("/v1/appInfos/live/appInfoLocalizations").empty());
}

TEST_F(ListingReadTest, AConsoleFailureGivesNothingWithALogLine) {
    const auto project = asc_project();
    asc_.enqueue("GET", kListingReadAscApp,
                 testkit::fake_json(R"({"errors":[{"detail":"server broke"}]})", 500));
    testkit::LogCapture logs;

    auto read = read_console_listing(*engine_, project);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_FALSE(read->has_value());
    const auto lines = logs.with_message(kListingReadFallbackLog);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::info);
    ASSERT_NE(lines[0].field("error"), nullptr);
    EXPECT_NE(lines[0].field("error")->find("server broke"), std::string::npos)
        << *lines[0].field("error");
    EXPECT_TRUE(asc_.requests_to(kListingReadAscInfos).empty());
}

TEST_F(ListingReadTest, AConsoleWithoutLocalesGivesNothingSilently) {
    const auto project = asc_project();
    asc_.enqueue("GET", kListingReadAscApp, testkit::fake_json(listing_read_data({})));
    asc_.enqueue("GET", kListingReadAscInfos, testkit::fake_json(listing_read_data({})));
    testkit::LogCapture logs;

    auto read = read_console_listing(*engine_, project);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_FALSE(read->has_value());
    EXPECT_TRUE(logs.with_message(kListingReadFallbackLog).empty());
}

TEST_F(ListingReadTest, PlayListingsKeepTheResponseOrderAndTheEditIsDeleted) {
    const auto project = play_project("com.a.one");
    play_.allow("com.a.one");
    const std::string edit = play_.edits_path("com.a.one") + "/e1";
    play_.server.enqueue("GET", edit + "/listings",
                         testkit::fake_json(R"({"listings":[
                             {"language":"en-US","title":"One","shortDescription":"s","fullDescription":"d"},
                             {"language":"de-DE","title":"Eins"}]})"));

    auto read = read_console_listing(*engine_, project);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(read->has_value());
    ASSERT_EQ((*read)->size(), 2u);
    EXPECT_EQ((**read)[0].locale, "en-US");
    EXPECT_EQ((**read)[0].title, "One");
    EXPECT_EQ((**read)[0].short_description, "s");
    EXPECT_EQ((**read)[0].description, "d");
    EXPECT_EQ((**read)[1].locale, "de-DE");
    EXPECT_FALSE((**read)[1].keywords.has_value());
    EXPECT_EQ(play_.server.requests_to(edit).size(), 1u);  // the DELETE
}

TEST_F(ListingReadTest, AFailedPlayReadStillDeletesTheEdit) {
    const auto project = play_project("com.a.one");
    play_.allow("com.a.one");
    const std::string edit = play_.edits_path("com.a.one") + "/e1";
    play_.server.enqueue("GET", edit + "/listings",
                         testkit::fake_json(R"({"error":{"message":"not allowed"}})", 403));
    testkit::LogCapture logs;

    auto read = read_console_listing(*engine_, project);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_FALSE(read->has_value());
    EXPECT_EQ(logs.with_message(kListingReadFallbackLog).size(), 1u);
    EXPECT_EQ(play_.server.requests_to(edit).size(), 1u);
}

TEST_F(ListingReadTest, ProjectsWithoutAppOrAccountGiveNothingAndAMissingSecretIsTheError) {
    testkit::LogCapture logs;
    const auto no_app = project_row(add_app(Store::apple, std::nullopt, storage::ProjectKind::brainstorm));
    const auto unlinked = project_row(add_app(Store::google, "com.not.linked"));
    for (const auto& project : {no_app, unlinked}) {
        auto read = read_console_listing(*engine_, project);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_FALSE(read->has_value());
    }
    EXPECT_TRUE(logs.with_message(kListingReadFallbackLog).empty());
    EXPECT_EQ(asc_.request_count() + play_.server.request_count(), 0u);

    const auto account = add_account(Store::apple, "Gone", std::nullopt, "gone-ref");
    const auto orphan = project_row(add_app(Store::apple, "901", storage::ProjectKind::mine, account));
    auto read = read_console_listing(*engine_, orphan);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, codes::console_not_connected);
}

TEST_F(ListingReadTest, APublicAppStorePageIsReadInTheMarketsListingLanguage) {
    store_.enqueue("GET", "/web/de/app/id123",
                   testkit::fake_text(200, "<html><h1>Notizen</h1></html>", "text/html"));

    auto listing = fetch_public_listing(*engine_, Store::apple, "de", "123");
    ASSERT_TRUE(listing) << listing.error().message;
    EXPECT_EQ(listing->locale, "de-DE");
    EXPECT_EQ(listing->title, "Notizen");
    const auto asked = store_.requests_to("/web/de/app/id123");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(listing_read_query_value(asked[0], "l"), "de-DE");
    EXPECT_EQ(asked[0].header("Accept-Language"), "de-DE");
}

TEST_F(ListingReadTest, APublicPlayListingComesFromTheDetailsInTheSearchLanguage) {
    using namespace store_google::testing;
    store_.enqueue("GET", "/store/apps/details",
                   testkit::fake_text(200,
                                      page_with({data_block(
                                          "ds:5", details_data(details_record({"com.ex.notes", "Ex Notes"})))}),
                                      "text/html"));

    auto listing = fetch_public_listing(*engine_, Store::google, "de", "com.ex.notes");
    ASSERT_TRUE(listing) << listing.error().message;
    EXPECT_EQ(listing->locale, "de");
    EXPECT_EQ(listing->title, "Ex Notes");
    EXPECT_TRUE(listing->short_description.has_value());
    EXPECT_TRUE(listing->description.has_value());
    EXPECT_FALSE(listing->subtitle.has_value());
    EXPECT_FALSE(listing->keywords.has_value());
    EXPECT_FALSE(listing->promotional_text.has_value());
    const auto asked = store_.requests_to("/store/apps/details");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(listing_read_query_value(asked[0], "hl"), "de");
}

TEST_F(ListingReadTest, AnUnknownMarketIsRefusedQuotingTheCountryAsGiven) {
    for (const Store store : {Store::apple, Store::google}) {
        for (const std::string country : {"xx", " Zz "}) {
            auto listing = fetch_public_listing(*engine_, store, country, "123");
            ASSERT_FALSE(listing);
            EXPECT_EQ(listing.error(),
                      api_error(codes::invalid_input, "unknown market \"" + country + "\""));
        }
    }
    EXPECT_EQ(store_.request_count(), 0u);
}

TEST(ListingReadLanguage, TheKeywordLocaleThenTheFirstListingLocaleThenTheSearchLanguage) {
    struct Case {
        std::optional<std::string> keyword_locale;
        std::vector<std::string> listing_locales;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"de-DE", {"en-US"}, "de-DE"},
        {std::nullopt, {"en-US", "es-MX"}, "en-US"},
        {std::nullopt, {}, "pt-BR"},
        {"", {"en-US"}, ""},
    };
    for (const auto& c : cases) {
        rules::MarketInfo market;
        market.searchLanguage = "pt-BR";
        market.keywordLocale = c.keyword_locale;
        market.listingLocales = c.listing_locales;
        EXPECT_EQ(market_listing_language(market), c.expected);
    }
}

TEST(ListingReadLanguage, RequireMarketGivesTheCatalogueEntry) {
    auto market = require_market(Store::apple, " DE ");
    ASSERT_TRUE(market) << market.error().message;
    EXPECT_EQ(*market, rules::find_market(Store::apple, "de"));
}

}  // namespace
}  // namespace vorlaquin::engine::testing
