// The publish preview through the query frame: the chosen listing against the live one from a
// fake App Store Connect on 127.0.0.1, or against the stored public listing when the console
// cannot serve; and the listings that publishing would write.
#include <gtest/gtest.h>

#include "consoles_store_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/engine/optimizer/publish_preview.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine::testing {
namespace {

using PreviewJson = nlohmann::json;

constexpr std::string_view kPreviewAscVersions = "/v1/apps/900/appStoreVersions";
constexpr std::string_view kPreviewAscInfos = "/v1/apps/900/appInfos";

PreviewJson preview_data(const std::vector<PreviewJson>& items) {
    return PreviewJson{{"data", PreviewJson(items)}};
}

rules::Listing preview_listing(std::string locale, std::optional<std::string> title,
                               std::optional<std::string> keywords) {
    rules::Listing listing;
    listing.locale = std::move(locale);
    listing.title = std::move(title);
    listing.keywords = std::move(keywords);
    return listing;
}

LocaleDraft preview_draft(rules::Listing listing, LocaleStatus status) {
    LocaleDraft draft;
    draft.locale = listing.locale;
    draft.listing = std::move(listing);
    draft.status = status;
    return draft;
}

class PublishPreviewTest : public ConsolesStoreFixture {
  protected:
    // An own App Store project (app 900) linked to a connected App Store Connect key.
    std::int64_t preview_project() {
        const auto account = add_asc_account("Key", "asc-ref");
        return add_app(Store::apple, "900", storage::ProjectKind::mine, account);
    }

    void save_doc(std::int64_t project, const std::function<void(OptimizerDoc&)>& change) {
        const auto saved = update_optimizer_doc(*engine_, project, [&](OptimizerDoc& doc) {
            change(doc);
            return ApiStatus{};
        });
        ASSERT_TRUE(saved) << saved.error().message;
    }

    // Option opt-1 chosen: " Fit Pro " with the keywords "run,walk", and a ready de-DE draft.
    void choose_option(std::int64_t project) {
        save_doc(project, [](OptimizerDoc& doc) {
            ListingOption option;
            option.id = "opt-1";
            option.listing = preview_listing("en-US", " Fit Pro ", "run,walk");
            option.listing.description = "never published from the option";
            doc.state.options.push_back(option);
            doc.state.chosen_option_id = "opt-1";
            doc.state.locales.push_back(preview_draft(
                preview_listing("de-DE", "Fit Pro DE", "laufen"), LocaleStatus::ready));
        });
    }

    // The console's live en-US texts: the same title and keywords as the option.
    void enqueue_live_en_us() {
        asc_.enqueue(
            "GET", kPreviewAscVersions,
            testkit::fake_json(preview_data({{{"type", "appStoreVersions"},
                                              {"id", "v2"},
                                              {"attributes",
                                               {{"versionString", "2.0"},
                                                {"appStoreState", "PREPARE_FOR_SUBMISSION"},
                                                {"platform", "IOS"}}}}})
                                   .dump()));
        asc_.enqueue("GET", kPreviewAscInfos,
                     testkit::fake_json(
                         preview_data({{{"type", "appInfos"},
                                        {"id", "draft"},
                                        {"attributes", {{"state", "PREPARE_FOR_SUBMISSION"}}}}})
                             .dump()));
        asc_.enqueue(
            "GET", "/v1/appInfos/draft/appInfoLocalizations",
            testkit::fake_json(
                preview_data({{{"type", "appInfoLocalizations"},
                               {"id", "il"},
                               {"attributes", {{"locale", "EN-us"}, {"name", "Fit Pro  "}}}}})
                    .dump()));
        asc_.enqueue(
            "GET", "/v1/appStoreVersions/v2/appStoreVersionLocalizations",
            testkit::fake_json(
                preview_data(
                    {{{"type", "appStoreVersionLocalizations"},
                      {"id", "vl"},
                      {"attributes",
                       {{"locale", "EN-us"}, {"keywords", "run,walk"}, {"description", "Live"}}}}})
                    .dump()));
    }

    ApiResult<PreviewJson> preview_query(std::int64_t project) {
        return run_query(*engine_, "publish_preview", {{"projectId", std::to_string(project)}});
    }
};

TEST_F(PublishPreviewTest, WithoutAChosenOptionNothingIsAskedOfTheConsole) {
    const auto project = preview_project();
    const auto fresh = preview_query(project);
    ASSERT_FALSE(fresh);
    EXPECT_EQ(fresh.error().code, codes::invalid_input);
    EXPECT_EQ(fresh.error().message, "choose an option first");

    // A chosen id that no option carries any more is no choice either.
    save_doc(project, [](OptimizerDoc& doc) { doc.state.chosen_option_id = "opt-9"; });
    const auto gone = preview_query(project);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message, "choose an option first");
    EXPECT_EQ(asc_.request_count(), 0u);
}

TEST_F(PublishPreviewTest, BadOrMissingProjectsFailFirst) {
    const auto bad = run_query(*engine_, "publish_preview", {{"projectId", "abc"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, codes::invalid_input);
    const auto missing = run_query(*engine_, "publish_preview", {{"projectId", "999"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, codes::not_found);
}

TEST_F(PublishPreviewTest, TheConsoleListingDecidesWhatIsNewAndWhatIsUnchanged) {
    const auto project = preview_project();
    choose_option(project);
    enqueue_live_en_us();
    const auto got = preview_query(project);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ((*got)["store"], "apple");
    EXPECT_EQ((*got)["source"], "console");
    EXPECT_EQ((*got)["readAt"], format_rfc3339_seconds(clock_->now()));
    EXPECT_EQ((*got)["unchanged"], PreviewJson::array({"en-US"}));
    const PreviewJson want_rows = PreviewJson::array(
        {{{"locale", "de-DE"},
          {"isNew", true},
          {"changes",
           PreviewJson::array({{{"field", "title"}, {"from", nullptr}, {"to", "Fit Pro DE"}},
                               {{"field", "keywords"}, {"from", nullptr}, {"to", "laufen"}}})}}});
    EXPECT_EQ((*got)["rows"], want_rows);
}

TEST_F(PublishPreviewTest, AConsoleThatCannotServeLeavesTheStoredListingAndNoNewLocales) {
    const auto project = preview_project();
    choose_option(project);
    db([&](storage::Connection& conn) {
        storage::ListingCopy copy;
        copy.locale = "en-US";
        copy.title = "Fit";
        copy.keywords = "run,walk";
        return storage::upsert_listing(conn, project, copy, storage::ListingSource::public_page,
                                       clock_->now());
    });
    asc_.enqueue("GET", kPreviewAscVersions,
                 testkit::fake_json(R"({"errors":[{"detail":"server broke"}]})", 500));
    const auto got = preview_query(project);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ((*got)["source"], "store");
    EXPECT_EQ((*got)["unchanged"], PreviewJson::array());
    ASSERT_EQ((*got)["rows"].size(), 2u);
    EXPECT_EQ((*got)["rows"][0]["changes"],
              PreviewJson::array({{{"field", "title"}, {"from", "Fit"}, {"to", "Fit Pro"}}}));
    EXPECT_EQ((*got)["rows"][1]["locale"], "de-DE");
    EXPECT_EQ((*got)["rows"][1]["isNew"], false);
}

TEST(PublishListings, TheChosenOptionThenTheReadyDraftsOfOtherLocales) {
    OptimizerDoc doc = fresh_optimizer_doc(1, Store::google);
    ListingOption option;
    option.id = "opt-2";
    option.listing = preview_listing("xx", "Notes", "k");
    option.listing.description = "option text";
    option.listing.promotional_text = "option promo";
    doc.state.options = {option};
    doc.state.chosen_option_id = "opt-2";
    doc.state.main_locale = "de-DE";
    doc.state.copy.description = "";
    doc.state.copy.publish_description = true;
    doc.state.copy.promotional_text = "promo";
    doc.state.copy.publish_promotional_text = true;
    doc.state.locales = {
        preview_draft(preview_listing(" DE-de ", "dup", std::nullopt), LocaleStatus::ready),
        preview_draft(preview_listing("fr-FR", "Notes FR", std::nullopt), LocaleStatus::pending),
        preview_draft(preview_listing("it-IT", "Note", std::nullopt), LocaleStatus::edited)};

    const auto got = chosen_option_listings(doc);
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_EQ(got->size(), 2u);
    const rules::Listing& main = (*got)[0];
    EXPECT_EQ(main.locale, "de-DE");
    EXPECT_EQ(main.title, "Notes");
    EXPECT_EQ(main.description, "");      // the copy's, empty included
    EXPECT_FALSE(main.promotional_text);  // Google Play listings have none
    EXPECT_EQ((*got)[1].locale, "it-IT");

    doc.state.store = Store::apple;
    doc.state.main_locale.reset();
    doc.state.copy.publish_description = false;
    const auto apple = chosen_option_listings(doc);
    ASSERT_TRUE(apple);
    EXPECT_EQ((*apple)[0].locale, "en-US");
    EXPECT_FALSE((*apple)[0].description);
    EXPECT_EQ((*apple)[0].promotional_text, "promo");
}

}  // namespace
}  // namespace vorlaquin::engine::testing
