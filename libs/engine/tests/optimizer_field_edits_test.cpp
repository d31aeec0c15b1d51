#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/field_edits.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

OptimizerDoc fieldedit_doc() {
    OptimizerDoc doc = fresh_optimizer_doc(5, Store::apple);
    doc.state.main_locale = "en-US";
    doc.state.current.locale = "en-US";
    doc.state.current.title = "Live";
    ListingOption first;
    first.id = "opt-1";
    first.listing.locale = "en-US";
    first.listing.title = "First";
    ListingOption chosen;
    chosen.id = "opt-2";
    chosen.label = "Mine";
    chosen.custom = true;
    chosen.recommended = true;
    chosen.listing.locale = "en-US";
    chosen.listing.title = "Chosen";
    doc.state.options = {first, chosen};
    doc.state.chosen_option_id = "opt-2";
    LocaleDraft draft;
    draft.locale = "de-DE";
    draft.listing.locale = "de-DE";
    draft.listing.title = "Titel";
    doc.state.locales = {draft};
    doc.state.copy.description = "  ";
    return doc;
}

TEST(OptimizerFieldEdits, ReadsAndWritesEachHome) {
    OptimizerDoc doc = fieldedit_doc();
    EXPECT_EQ(field_text_for_locale(doc, "EN-us", ListingField::title), "Chosen");
    EXPECT_EQ(field_text_for_locale(doc, "de-de", ListingField::title), "Titel");
    EXPECT_EQ(field_text_for_locale(doc, "en-US", ListingField::description), std::nullopt);
    EXPECT_EQ(field_text_for_locale(doc, "fr-FR", ListingField::title), std::nullopt);

    ASSERT_TRUE(apply_field_edit(doc, "en-US", ListingField::subtitle, " Notes pad "));
    const ListingOption& rebuilt = doc.state.options[1];
    EXPECT_EQ(rebuilt.id, "opt-2");
    EXPECT_EQ(rebuilt.label, "Mine");
    EXPECT_TRUE(rebuilt.custom);
    EXPECT_TRUE(rebuilt.recommended);
    EXPECT_EQ(rebuilt.listing.subtitle, " Notes pad ");  // stored as given
    EXPECT_EQ(doc.state.options[0].listing.title, "First");

    ASSERT_TRUE(apply_field_edit(doc, "de-DE", ListingField::title, "   "));
    EXPECT_FALSE(doc.state.locales[0].listing.title.has_value());
    ASSERT_TRUE(apply_field_edit(doc, "en-US", ListingField::description, "Long text"));
    EXPECT_EQ(doc.state.copy.description, "Long text");

    const auto missing = apply_field_edit(doc, "xx-YY", ListingField::title, "T");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "not_found");
    EXPECT_EQ(missing.error().message, "locale xx-YY not found");
    doc.state.chosen_option_id = "opt-9";
    const auto unchosen = apply_field_edit(doc, "en-US", ListingField::title, "T");
    ASSERT_FALSE(unchosen);
    EXPECT_EQ(unchosen.error().message, "choose an option first");
}

TEST(OptimizerFieldEdits, HistoryKeepsTheNewestTwentyUndoableSteps) {
    EditHistory history;
    history.redo.push_back(HistoryStep{"old", {}});
    // A description edit and an unchanged title record nothing, and keep the redo list.
    history = record_history_step(
        history, "Edit en-US",
        {FieldEdit{"en-US", ListingField::description, std::nullopt, "D"},
         FieldEdit{"en-US", ListingField::title, "A", "A"}});
    EXPECT_TRUE(history.undo.empty());
    EXPECT_EQ(history.redo.size(), 1u);
    for (int i = 1; i <= 21; ++i) {
        history = record_history_step(
            history, "step " + std::to_string(i),
            {FieldEdit{"en-US", ListingField::title, std::nullopt, std::to_string(i)}});
    }
    ASSERT_EQ(history.undo.size(), 20u);
    EXPECT_EQ(history.undo.front().label, "step 2");
    EXPECT_EQ(history.undo.back().label, "step 21");
    EXPECT_TRUE(history.redo.empty());
    // Absent against an empty text is a change.
    history = record_history_step(history, "empty",
                                  {FieldEdit{"en-US", ListingField::keywords, std::nullopt, ""}});
    EXPECT_EQ(history.undo.back().label, "empty");
}

}  // namespace
}  // namespace vorlaquin::engine
