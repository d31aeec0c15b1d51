#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/optimizer/export_file.hpp"
#include "vorlaquin/engine/optimizer/field_changes.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/links.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

LocaleDraft pubrule_draft(const std::string& locale, LocaleStatus status) {
    LocaleDraft draft;
    draft.locale = locale;
    draft.listing.locale = locale;
    draft.listing.title = "T " + locale;
    draft.status = status;
    return draft;
}

OptimizerDoc pubrule_doc(Store store = Store::apple) {
    OptimizerDoc doc = fresh_optimizer_doc(3, store);
    doc.state.main_locale = "en-US";
    ListingOption option;
    option.id = "opt-1";
    option.listing = {"en-US", "Notes", "Jot it", "notes,jot", std::nullopt, "Option text",
                      "Option promo"};
    doc.state.options = {option};
    doc.state.chosen_option_id = "opt-1";
    return doc;
}

TEST(OptimizerCopyRules, PublishFlagsSwitchOnForChangedTextsUnlessHeld) {
    struct Case {
        const char* name;
        Store store;
        ListingCopy previous;
        ListingCopy next;
        bool description;
        bool promo;
    };
    ListingCopy texts;
    texts.description = "Words";
    texts.promotional_text = "Sale";
    ListingCopy held = texts;
    held.description_held = true;
    ListingCopy spaced;
    spaced.description = "  Words ";
    ListingCopy blank;
    blank.description = "  ";
    ListingCopy switched_on = texts;
    switched_on.publish_description = true;
    const Case cases[] = {
        {"new texts", Store::apple, {}, texts, true, true},
        {"held description", Store::apple, {}, held, false, true},
        {"same text trimmed", Store::apple, spaced, texts, false, true},
        {"Google never promo", Store::google, {}, texts, true, false},
        {"on stays on", Store::apple, texts, switched_on, true, false},
        {"blank is off", Store::apple, {}, blank, false, false},
    };
    for (const Case& c : cases) {
        const ListingCopy got = update_copy_publish_flags(c.store, c.previous, c.next);
        EXPECT_EQ(got.publish_description, c.description) << c.name;
        EXPECT_EQ(got.publish_promotional_text, c.promo) << c.name;
        EXPECT_EQ(got.description_held, c.next.description_held) << c.name;
    }
}

TEST(OptimizerCopyRules, OnlyEnglishDraftsTheOwnerLeftAloneFollowTheDescription) {
    ListingCopy copy;
    copy.description = " Fresh ";
    copy.publish_description = true;
    rules::Listing live;
    live.description = "Old";
    EXPECT_EQ(effective_main_description(copy, live), "Fresh");
    live.description = "Fresh";
    EXPECT_EQ(effective_main_description(copy, live), std::nullopt);
    live.description.reset();

    LocaleDraft edited_title = pubrule_draft("en-AU", LocaleStatus::edited);
    edited_title.edited_fields = {ListingField::title};
    LocaleDraft edited_description = pubrule_draft("en-CA", LocaleStatus::edited);
    edited_description.edited_fields = {ListingField::description};
    const std::vector<LocaleDraft> drafts{
        pubrule_draft("en-GB", LocaleStatus::ready),   pubrule_draft("en_IE", LocaleStatus::ready),
        pubrule_draft("de-DE", LocaleStatus::ready),   pubrule_draft("en-NZ", LocaleStatus::pending),
        pubrule_draft("en-IN", LocaleStatus::edited),  edited_title,
        edited_description};
    const auto got = apply_main_description_to_drafts("en-US", copy, live, drafts);
    const std::vector<bool> follows{true, true, false, false, false, true, false};
    for (std::size_t i = 0; i < drafts.size(); ++i) {
        EXPECT_EQ(got[i].listing.description.has_value(), follows[i]) << drafts[i].locale;
    }
    const auto one = apply_main_description_to_drafts("en-US", copy, live, drafts, "EN_ie");
    EXPECT_FALSE(one[0].listing.description);
    EXPECT_EQ(one[1].listing.description, "Fresh");
    EXPECT_FALSE(apply_main_description_to_drafts("de-DE", copy, live, drafts)[0]
                     .listing.description);
}

TEST(OptimizerCopyRules, TheCopyTakesOnlyTextsNewToTheOption) {
    OptimizerDoc doc = pubrule_doc();
    doc.state.current.promotional_text = "Option promo";  // live already
    doc.state.locales = {pubrule_draft("en-GB", LocaleStatus::ready)};
    const rules::Listing none{"en-US"};
    sync_copy_from_option(doc, none, doc.state.options[0].listing);
    EXPECT_EQ(doc.state.copy.description, "Option text");
    EXPECT_FALSE(doc.state.copy.promotional_text);
    EXPECT_TRUE(doc.state.copy.publish_description);
    EXPECT_EQ(doc.state.locales[0].listing.description, "Option text");

    // The same text again (the previous option's) changes nothing.
    doc.state.copy.description = "Owner's";
    sync_copy_from_option(doc, doc.state.options[0].listing, doc.state.options[0].listing);
    EXPECT_EQ(doc.state.copy.description, "Owner's");
}

TEST(OptimizerLinks, LinksGoToTheMainLocaleOrEveryLanguageWhenPublished) {
    OptimizerDoc doc = pubrule_doc();
    doc.state.links.privacy_url = "https://p.example";
    doc.state.links.all_languages = true;
    const std::vector<std::string> locales{"de-DE", "EN-us", "de-DE"};
    EXPECT_TRUE(links_by_locale(doc, locales).empty());  // publish off

    doc.state.links.publish = true;
    EXPECT_EQ(links_by_locale(doc, locales).size(), 2u);
    doc.state.links.all_languages = false;
    const auto main_only = links_by_locale(doc, locales);
    ASSERT_EQ(main_only.size(), 1u);
    EXPECT_EQ(main_only.begin()->first, "EN-us");
    EXPECT_EQ(main_only.begin()->second.privacy_url, "https://p.example");
    doc.state.main_locale.reset();
    EXPECT_EQ(links_by_locale(doc, locales).size(), 1u);  // en-US stands in

    EXPECT_TRUE(check_listing_link("support URL", "http://x.example/help"));
    EXPECT_TRUE(contact_email_looks_right("me@notes.app"));
}

TEST(OptimizerPublishListings, MainListingTakesTheCopyAndDraftsFollowOnce) {
    OptimizerDoc doc = pubrule_doc();
    doc.state.copy.description = "";
    doc.state.copy.publish_description = true;
    doc.state.copy.promotional_text = "Promo";
    doc.state.locales = {pubrule_draft(" en-us ", LocaleStatus::ready),
                         pubrule_draft("de-DE", LocaleStatus::ready),
                         pubrule_draft("DE-de", LocaleStatus::edited),
                         pubrule_draft("fr-FR", LocaleStatus::pending)};
    const auto listings = *chosen_option_listings(doc);
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_EQ(listings[0].description, "");  // an empty copy text is published as such
    EXPECT_FALSE(listings[0].promotional_text);
    EXPECT_EQ(listings[0].title, "Notes");
    EXPECT_EQ(listings[1].locale, "de-DE");

    doc.state.chosen_option_id = "opt-9";
    const auto none = chosen_option_listings(doc);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "choose an option first");

    const PublishSelection titles{std::nullopt, std::vector<std::string>{"title"}};
    const auto filtered = filter_publish_listings(titles, listings);
    EXPECT_EQ(filtered[0].title, "Notes");
    EXPECT_FALSE(filtered[0].subtitle);
    EXPECT_TRUE(filter_publish_listings({std::vector<std::string>{}, std::nullopt}, listings).empty());
    ListingLinks links;
    links.whats_new = "New";
    links.contact_email = "me@x.co";
    links.marketing_url = "https://m.example";
    links.publish = true;
    EXPECT_FALSE(filter_publish_links(titles, links).whats_new);

    storage::ProjectRow project;
    project.name = "Notes";
    const PublishSummary summary = publish_summary(project, std::string("  "), listings);
    EXPECT_FALSE(summary.version);
    EXPECT_EQ(summary.locales, (std::vector<std::string>{"en-US", "de-DE"}));
    EXPECT_EQ(summary.fields,
              (std::vector<std::string>{"title", "subtitle", "keywords", "description"}));
    EXPECT_EQ(link_field_names(Store::google, links),
              (std::vector<std::string>{"marketing_url", "contact_email"}));
    EXPECT_EQ(link_field_names(Store::apple, links),
              (std::vector<std::string>{"whats_new", "marketing_url"}));
    links.publish = false;
    EXPECT_TRUE(link_field_names(Store::apple, links).empty());
}

TEST(OptimizerFieldChanges, KeywordsAndSpacingAloneAreNoChange) {
    const rules::Listing old{"en-US", "Notes  App", std::nullopt, "Photo,editor, photo",
                             std::nullopt, "Line\none", "   "};
    rules::Listing now{"en-US", "Notes App", std::nullopt, "editor,photo", std::nullopt,
                       "Line one", std::nullopt};
    EXPECT_TRUE(listing_text_changes(old, now, false).empty());
    now.keywords = " editor, camera ";
    now.description = "line one";
    const auto changes = listing_text_changes(old, now, false);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].field, ListingField::keywords);
    EXPECT_EQ(changes[0].before, "Photo,editor, photo");
    EXPECT_EQ(changes[0].after, "editor, camera");
    EXPECT_EQ(changes[1].field, ListingField::description);

    storage::StoredListing page;
    page.locale = "en-US";
    page.title = "Notes";
    page.source = storage::ListingSource::public_page;
    const rules::Listing with_keywords{"en-US", "Notes", std::nullopt, "notes"};
    EXPECT_TRUE(changes_from_stored_listing(page, with_keywords).empty());
    page.source = storage::ListingSource::console;
    EXPECT_EQ(changes_from_stored_listing(page, with_keywords).size(), 1u);
    EXPECT_EQ(changes_from_stored_listing(std::nullopt, with_keywords).size(), 2u);
}

class OptimizerExportFileTest : public testing::CommandsFixture {
  protected:
    void configure(EngineConfig& config) override { config.data_dir = dir_.path(); }
    testkit::TempDir dir_;
};

TEST_F(OptimizerExportFileTest, TheFileLandsInsideExportsUnderAPlainName) {
    EXPECT_EQ(safe_export_file_name("../../etc/pass wd.csv"), "etcpasswd.csv");
    EXPECT_EQ(safe_export_file_name("..."), "export");

    const ExportBuilder build = [](Engine&, std::string_view, ExportSubject subject,
                                   ExportFormat format) -> ApiResult<BuiltExport> {
        if (subject == ExportSubject::history) {
            return unexpected(api_error(codes::not_found, "project 4 not found"));
        }
        const bool binary = format == ExportFormat::xlsx;
        return BuiltExport{"../Notes listing." + std::string(binary ? "xlsx" : "csv"),
                           binary ? "application/zip" : "text/csv",
                           binary ? std::string("PK\x03\x04", 4) : "a,b\n", binary};
    };
    const auto text = write_export_file(*engine_, "4", ExportSubject::optimizer, ExportFormat::csv,
                                        build);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(text->file_name, "Noteslisting.csv");
    EXPECT_EQ(text->encoding, "utf8");
    EXPECT_EQ(text->path, (dir_.path() / "exports" / "Noteslisting.csv").string());
    std::ifstream in(text->path);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), "a,b\n");

    const auto binary = write_export_file(*engine_, "4", ExportSubject::board, ExportFormat::xlsx,
                                          build);
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->content, "UEsDBA==");
    EXPECT_EQ(binary->encoding, "base64");

    const auto refused =
        write_export_file(*engine_, "4", ExportSubject::history, ExportFormat::csv, build);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "not_found");
}

}  // namespace
}  // namespace vorlaquin::engine
