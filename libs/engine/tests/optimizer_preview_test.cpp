#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/publish_preview.hpp"

namespace vorlaquin::engine {
namespace {

using rules::Listing;
using rules::ListingField;

Listing optpreview_listing(std::string locale, std::optional<std::string> title,
                           std::optional<std::string> description = std::nullopt,
                           std::optional<std::string> promo = std::nullopt) {
    Listing l;
    l.locale = std::move(locale);
    l.title = std::move(title);
    l.description = std::move(description);
    l.promotional_text = std::move(promo);
    return l;
}

TEST(PublishPreview, ComparesEachLocaleWithItsLiveListing) {
    const std::vector<Listing> live = {
        optpreview_listing("en-US", " Notes  ", "Old text", std::nullopt),
        optpreview_listing("de-DE", "Notizen", "Beschreibung"),
        optpreview_listing("fr", "Notes FR"),
    };
    const std::vector<Listing> publish = {
        // Whitespace only: unchanged; a case-different code matches.
        optpreview_listing("EN-us", "Notes", "Old text\n"),
        // Empty fields are never reported, even where the live listing has text.
        optpreview_listing("de-DE", "Notizen Pro", "   ", std::nullopt),
        // A region does not match the bare language: new, every field from null.
        optpreview_listing("fr-FR", "Notes FR", "Nouveau", "Promo"),
        // New with nothing to write: still a row, without changes.
        optpreview_listing("ja", std::nullopt),
        // The promotional text comes before the description.
        optpreview_listing("en-US", "Notes", "New text", " Promo "),
    };
    const ListingChanges out = listing_changes_preview(live, publish);
    EXPECT_EQ(out.unchanged, std::vector<std::string>{"EN-us"});
    const std::vector<PublishPreviewRow> expected = {
        {"de-DE", false, {{ListingField::title, "Notizen", "Notizen Pro"}}},
        {"fr-FR",
         true,
         {{ListingField::title, std::nullopt, "Notes FR"},
          {ListingField::promotional_text, std::nullopt, "Promo"},
          {ListingField::description, std::nullopt, "Nouveau"}}},
        {"ja", true, {}},
        {"en-US",
         false,
         {{ListingField::promotional_text, std::nullopt, "Promo"},
          {ListingField::description, "Old text", "New text"}}},
    };
    EXPECT_EQ(out.rows, expected);
}

TEST(PublishPreview, WritesRowsAndUnchangedLocales) {
    const ListingChanges changes = listing_changes_preview(
        {optpreview_listing("en-US", "A")}, {optpreview_listing("en-US", "B"), optpreview_listing("de", "C")});
    JsonTextSink sink;
    sink.begin_object();
    write_listing_changes(sink, changes);
    sink.end_object();
    EXPECT_EQ(sink.str(),
              R"({"rows":[{"locale":"en-US","isNew":false,"changes":[{"field":"title","from":"A","to":"B"}]},)"
              R"({"locale":"de","isNew":true,"changes":[{"field":"title","from":null,"to":"C"}]}],)"
              R"("unchanged":[]})");
}

}  // namespace
}  // namespace vorlaquin::engine
