// Writing a final review's outcome: fixed fields, notes and one undo step, fields the owner edited
// meanwhile left alone, over-limit looks and the records of reviewed parts replaced.
#include <gtest/gtest.h>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/review/review_apply.hpp"
#include "vorlaquin/engine/optimizer/review/review_relocalize.hpp"

namespace vorlaquin::engine::testing {
namespace {

using rules::ListingField;

ReviewChange applied_change(std::string locale, ListingField field, std::string before,
                            std::string after, std::string reason, ReviewPart part) {
    ReviewChange change;
    change.id = "r1-" + std::to_string(field == ListingField::title);
    change.locale = std::move(locale);
    change.field = field;
    change.before = std::move(before);
    change.after = std::move(after);
    change.reason = std::move(reason);
    change.part = part;
    change.severity = ReviewSeverity::must;
    change.applied = true;
    return change;
}

class ReviewApplyTest : public FakeStoreFixture {
  protected:
    std::int64_t project = 0;
    void SetUp() override {
        FakeStoreFixture::SetUp();
        project = add_tracked_project(Store::apple, {"us"}, {});
        ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
            OptimizerState& state = doc.state;
            ListingOption option;
            option.id = "opt-1";
            option.listing = {"en-US",      "Lumo",       "Photo editor", "a,b",
                              std::nullopt, std::nullopt, std::nullopt};
            state.options = {option};
            state.chosen_option_id = "opt-1";
            state.main_locale = "en-US";
            LocaleDraft de;
            de.locale = "de-DE";
            de.status = LocaleStatus::ready;
            de.listing = {"de-DE",      "Lumo",       "Fotos bearbeiten", "foto,bild",
                          std::nullopt, std::nullopt, std::nullopt};
            state.locales = {de};
            state.review.changes = {applied_change("de-DE", ListingField::keywords, "x", "y",
                                                   "old keywords", ReviewPart::keywords),
                                    applied_change("de-DE", ListingField::title, "x", "y",
                                                   "old names", ReviewPart::names)};
            state.review.runs = {
                {ReviewPart::keywords, "2026-01-01T00:00:00Z", 1, {}, std::nullopt},
                {ReviewPart::names, "2026-01-01T00:00:00Z", 1, {}, std::nullopt}};
            return {};
        }));
    }
    OptimizerState stored() {
        auto doc = load_optimizer_doc(*engine, project);
        EXPECT_TRUE(doc);
        return doc ? doc->state : OptimizerState{};
    }
};

TEST_F(ReviewApplyTest, FixesLandWithNotesUndoAndReplacedNameRecords) {
    ReviewOutcome outcome;
    outcome.fixes[{"de-DE", ListingField::subtitle}] = {"Fotos bearbeiten", "Bilder bearbeiten"};
    outcome.fixes[{"de-DE", ListingField::title}] = {"Lumo", "Lumo"};
    outcome.fixes[{"en-US", ListingField::subtitle}] = {"Photo editor", "Edit photos fast"};
    outcome.changes = {
        applied_change("de-DE", ListingField::subtitle, "Fotos bearbeiten", "Bilder bearbeiten",
                       "Shorter and clearer...", ReviewPart::names),
        applied_change("en-US", ListingField::subtitle, "Photo editor", "Edit photos fast", "...",
                       ReviewPart::names)};
    const std::vector<FieldText> texts = {
        {"de-DE", "Fotos bearbeiten", ReviewPart::names, ListingField::subtitle},
        {"de-DE", "Lumo", ReviewPart::names, ListingField::title},
        {"de-DE", "foto,bild", ReviewPart::keywords, ListingField::keywords},
        {"de-DE", std::string(101, 'x'), ReviewPart::keywords, ListingField::keywords},
        {"en-US", "Photo editor", ReviewPart::names, ListingField::subtitle}};
    ASSERT_TRUE(
        apply_review_outcome(*engine, project, {ReviewPart::names}, outcome, texts,
                             {{ReviewPart::names, "2026-02-01T00:00:00Z", 2, {}, std::nullopt}}));

    const OptimizerState state = stored();
    EXPECT_EQ(state.locales[0].listing.subtitle, "Bilder bearbeiten");
    EXPECT_EQ(state.locales[0].notes,
              "Final review changed the subtitle to \"Bilder bearbeiten\": Shorter and clearer.");
    EXPECT_EQ(state.options[0].listing.subtitle, "Edit photos fast");
    ASSERT_EQ(state.history.undo.size(), 1u);
    EXPECT_EQ(state.history.undo[0].label, "Final review");
    EXPECT_EQ(state.history.undo[0].edits.size(), 2u);

    // The keywords part's records stay first; the names part's are this run's.
    ASSERT_EQ(state.review.changes.size(), 3u);
    EXPECT_EQ(state.review.changes[0].reason, "old keywords");
    EXPECT_EQ(state.review.changes[1].reason, "Shorter and clearer...");
    ASSERT_EQ(state.review.runs.size(), 2u);
    EXPECT_EQ(state.review.runs[1].at, "2026-02-01T00:00:00Z");
    EXPECT_TRUE(state.review.looks.empty()) << "only the first text of a field counts";
    EXPECT_FALSE(state.review.stale);
}

TEST_F(ReviewApplyTest, AFieldEditedMeanwhileKeepsTheOwnersText) {
    ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
        doc.state.locales[0].listing.subtitle = "Mein Untertitel";
        return {};
    }));
    ReviewOutcome outcome;
    outcome.fixes[{"de-DE", ListingField::subtitle}] = {"Fotos bearbeiten", "Bilder bearbeiten"};
    outcome.changes = {applied_change("de-DE", ListingField::subtitle, "Fotos bearbeiten",
                                      "Bilder bearbeiten", "shorter", ReviewPart::names)};
    const std::vector<FieldText> texts = {
        {"de-DE", "Fotos bearbeiten", ReviewPart::names, ListingField::subtitle}};
    ASSERT_TRUE(apply_review_outcome(*engine, project, {ReviewPart::names}, outcome, texts, {}));

    const OptimizerState state = stored();
    EXPECT_EQ(state.locales[0].listing.subtitle, "Mein Untertitel");
    EXPECT_EQ(state.locales[0].notes, std::nullopt);
    ASSERT_EQ(state.review.changes.size(), 2u);
    EXPECT_FALSE(state.review.changes[1].applied);
    ASSERT_EQ(state.review.looks.size(), 1u);
    EXPECT_EQ(state.review.looks[0].text, "Mein Untertitel");
    EXPECT_EQ(state.review.looks[0].problem, "edited while the review ran; not changed (shorter)");
    EXPECT_TRUE(state.review.stale);
    EXPECT_TRUE(state.history.undo.empty());
}

TEST_F(ReviewApplyTest, RelocalizingListedDraftsMovesKeywordChangesAlong) {
    ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
        LocaleDraft fr;
        fr.locale = "fr-FR";
        fr.status = LocaleStatus::ready;
        fr.listing = {"fr-FR", "Lumo", "Photo", "untouched,entries", std::nullopt, std::nullopt,
                      std::nullopt};
        doc.state.locales.push_back(fr);
        // Entries that repeat the name and the subtitle leave the keyword field.
        doc.state.locales[0].listing.keywords = "lumo,fotos,bearbeiten,kamera";
        return {};
    }));
    ASSERT_TRUE(relocalize_after_review(*engine, project, Store::apple, {"de-de", "it"}, {}));
    const OptimizerState state = stored();
    const LocaleDraft& de = state.locales[0];
    EXPECT_NE(de.listing.keywords, std::optional<std::string>("lumo,fotos,bearbeiten,kamera"));
    // The applied keyword change of de-DE follows the new field; the names change stays.
    EXPECT_EQ(state.review.changes[0].after, de.listing.keywords.value_or(""));
    EXPECT_EQ(state.review.changes[1].after, "y");
    EXPECT_EQ(state.locales[1].listing.keywords, "untouched,entries");
}

TEST(ReviewOverLimit, CountsCharacters) {
    const auto looks =
        over_limit_looks({{"de", std::string(31, 'a'), ReviewPart::names, ListingField::subtitle},
                          {"de",
                           "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                           "\u00e9\u00e9\u00e9\u00e9"
                           "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                           "\u00e9\u00e9\u00e9\u00e9",
                           ReviewPart::names, ListingField::title}});
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].problem, "31 characters, over the limit of 30");
    EXPECT_EQ(looks[0].severity, ReviewSeverity::must);
}

}  // namespace
}  // namespace vorlaquin::engine::testing
