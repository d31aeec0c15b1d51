#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/optimizer/copy_checks.hpp"

namespace vorlaquin::engine {
namespace {

// `count` words: `filler` repeated, with `phrase` in the first `hits` places.
std::string copy_words(std::size_t count, std::size_t hits, const std::string& phrase = "photo") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (!text.empty()) text += ' ';
        text += i < hits ? phrase : "ab";
    }
    return text;
}

TEST(CheckCopyText, LimitsAreLabelledByStoreAndField) {
    struct Case {
        Store store;
        CopyField field;
        std::string text;
        std::vector<std::string> warnings;
    };
    const std::string over(4001, 'x');
    const Case cases[] = {
        {Store::apple, CopyField::description, over, {"the description is 4001 characters (max 4000)"}},
        {Store::google, CopyField::description, over,
         {"the full description is 4001 characters (max 4000)"}},
        {Store::apple, CopyField::promotional_text, std::string(171, 'x'),
         {"the promotional text is 171 characters (max 170)"}},
        {Store::apple, CopyField::description, std::string(4000, 'x'), {}},
        {Store::apple, CopyField::description, " " + std::string(3999, 'x') + " ",
         {"the description is 4001 characters (max 4000)"}},
        {Store::google, CopyField::description, "  ", {"the full description is empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(check_copy_text(c.store, c.field, c.text, {}).warnings, c.warnings);
    }
}

TEST(CheckCopyText, StuffingFollowsOccurrencesAndDensity) {
    struct Case {
        std::size_t words;
        std::size_t hits;
        double density;
        bool stuffed;
    };
    const Case cases[] = {{1000, 7, 0.7, true}, {50, 2, 4.0, true}, {100, 2, 2.0, false},
                          {99, 3, 3.0, true},   {10, 1, 10.0, false}};
    const std::vector<std::string> phrases{"photo"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hits) + " in " + std::to_string(c.words));
        const auto analysis =
            check_copy_text(Store::apple, CopyField::description, copy_words(c.words, c.hits), phrases);
        ASSERT_EQ(analysis.phrases.size(), 1U);
        EXPECT_EQ(analysis.words, c.words);
        EXPECT_EQ(analysis.phrases[0].occurrences, c.hits);
        EXPECT_DOUBLE_EQ(analysis.phrases[0].density, c.density);
        EXPECT_EQ(analysis.phrases[0].stuffed, c.stuffed);
        EXPECT_EQ(analysis.warnings.size(), c.stuffed ? 1U : 0U);
    }
    const auto fifty = check_copy_text(Store::apple, CopyField::description, copy_words(50, 2),
                                       std::vector<std::string>{"photo"});
    EXPECT_EQ(fifty.warnings,
              std::vector<std::string>{
                  "\"photo\" appears 2 times (4.0% of the words): keyword stuffing; keep it under 3%"});
}

TEST(CheckCopyText, OccurrencesDoNotOverlapAndCoverageCountsFoundPhrases) {
    const auto runs = check_copy_text(Store::apple, CopyField::description, "a a a",
                                      std::vector<std::string>{"a a"});
    EXPECT_EQ(runs.phrases[0].occurrences, 1U);

    const std::vector<std::string> phrases{"photo editor", "collage", "filters", "long phrase of many words here"};
    const auto play = check_copy_text(Store::google, CopyField::description,
                                      "Photo editor with collage tools", phrases);
    EXPECT_TRUE(play.indexed);
    EXPECT_DOUBLE_EQ(play.coverage, 0.5);
    EXPECT_EQ(play.warnings,
              (std::vector<std::string>{"\"filters\" is missing; Google indexes the full description",
                                        "\"long phrase of many words here\" is missing; Google "
                                        "indexes the full description"}));

    const auto none = check_copy_text(Store::apple, CopyField::promotional_text, "text", {});
    EXPECT_FALSE(none.indexed);
    EXPECT_EQ(none.coverage, 0.0);
    EXPECT_TRUE(none.phrases.empty());
}

TEST(CheckCopyDraft, DecodesLenientlyAndListsProblemsOfTheAskedFields) {
    const CopyDraftAsk description_only{Store::google, {CopyField::description},
                                        {"one", "two", "three", "four", "five"}};
    const CopyDraftAsk both{Store::apple, {CopyField::description, CopyField::promotional_text}, {"one"}};
    struct Case {
        const CopyDraftAsk* ask;
        nlohmann::json answer;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        // The fifth phrase is not checked.
        {&description_only, {{"description", "one two three four"}}, {}},
        {&description_only, {{"description", "one two"}, {"extra", 1}},
         {"\"three\" is missing; Google indexes the full description",
          "\"four\" is missing; Google indexes the full description"}},
        {&both, {{"description", "one text"}}, {"promotional_text is empty"}},
        {&both, nlohmann::json::array({" ", "promo", "why"}), {"description is empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        const auto checked = check_copy_draft(ai::AiProviderId::codex, *c.ask, c.answer);
        ASSERT_TRUE(checked) << checked.error().detail;
        EXPECT_EQ(checked->problems, c.problems);
    }
    for (const auto& bad : {nlohmann::json("text"), nlohmann::json{{"description", 5}},
                            nlohmann::json::array({"a", "b", "c", "d"})}) {
        const auto refused = check_copy_draft(ai::AiProviderId::codex, both, bad);
        ASSERT_FALSE(refused) << bad.dump();
        EXPECT_EQ(refused.error().kind, ai::AiErrorKind::invalid_output);
        EXPECT_EQ(refused.error().provider, ai::AiProviderId::codex);
        EXPECT_TRUE(refused.error().detail.starts_with("decode: ")) << refused.error().detail;
    }
}

TEST(CopyPublishMarks, ChangedTextsAreMarkedUnlessHeldOrOnGooglePlay) {
    ListingCopy old_copy;
    old_copy.description = "Same text";
    old_copy.promotional_text = "old promo";
    struct Case {
        Store store;
        std::optional<std::string> description;
        bool held;
        bool publish_description;
        bool publish_promo;
    };
    const Case cases[] = {
        {Store::apple, " Same text ", false, false, true},
        {Store::apple, "New text", false, true, true},
        {Store::apple, "New text", true, false, true},
        {Store::google, "New text", false, true, false},
        {Store::apple, "   ", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.value_or("-"));
        ListingCopy fresh;
        fresh.description = c.description;
        fresh.promotional_text = "new promo";
        fresh.description_held = c.held;
        const auto marked = mark_copy_for_publish(c.store, old_copy, fresh);
        EXPECT_EQ(marked.publish_description, c.publish_description);
        EXPECT_EQ(marked.publish_promotional_text, c.publish_promo);
    }
    ListingCopy kept;
    kept.publish_description = true;
    EXPECT_TRUE(mark_copy_for_publish(Store::apple, old_copy, kept).publish_description);
}

TEST(CopyPublishMarks, AChangedPublishableDescriptionReachesTheEnglishDrafts) {
    OptimizerDoc doc = fresh_optimizer_doc(1, Store::apple);
    doc.state.main_locale = "en-US";
    doc.state.current.description = "Current";
    const auto draft = [](std::string locale, LocaleStatus status,
                          std::vector<rules::ListingField> edited) {
        LocaleDraft d;
        d.locale = std::move(locale);
        d.status = status;
        d.edited_fields = std::move(edited);
        d.listing.description = "before";
        return d;
    };
    doc.state.locales = {
        draft("en-GB", LocaleStatus::ready, {}),
        draft("en_AU", LocaleStatus::edited, {rules::ListingField::title}),
        draft("en-CA", LocaleStatus::edited, {rules::ListingField::description}),
        draft("en-IN", LocaleStatus::edited, {}),
        draft("en-NZ", LocaleStatus::pending, {}),
        draft("de-DE", LocaleStatus::ready, {}),
    };
    const ListingCopy old_copy = doc.state.copy;
    doc.state.copy.description = " Fresh ";
    doc.state.copy.publish_description = true;
    sync_copy_description(doc, old_copy);
    std::vector<std::optional<std::string>> got;
    for (const auto& d : doc.state.locales) got.push_back(d.listing.description);
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{"Fresh", "Fresh", "before", "before",
                                                           "before", "before"}));
}

TEST(CopyTargets, MetricsMatchIgnoringCaseAndMainLocaleIsRequired) {
    OptimizerDoc doc = fresh_optimizer_doc(1, Store::apple);
    doc.measured = {{"photo editor", 40, 20, std::nullopt, 3}};
    const std::vector<std::string> targets{"Photo Editor", "collage"};
    const auto metrics = target_phrase_metrics(targets, doc);
    ASSERT_EQ(metrics.size(), 2U);
    EXPECT_EQ(metrics[0].phrase, "photo editor");
    EXPECT_EQ(metrics[0].volume, 40);
    EXPECT_EQ(metrics[1].phrase, "collage");
    EXPECT_FALSE(metrics[1].volume || metrics[1].rank);

    EXPECT_EQ(require_main_locale("en-US").value(), "en-US");
    const auto refused = require_main_locale(std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), api_error_invalid_input("start the optimizer first"));
}

}  // namespace
}  // namespace vorlaquin::engine
