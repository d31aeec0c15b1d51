#include <gtest/gtest.h>

#include "action_test_support.hpp"
#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/engine/commands/optimizer.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;
using testing::read_ok;

class OptimizerCommandsTest : public testing::CommandsFixture {
  protected:
    void SetUp() override {
        CommandsFixture::SetUp();
        project_ = add_project("Notes", "1", Store::apple);
        pid_ = std::to_string(project_);
        state_changes();
    }

    ApiStatus send_json(const std::string& json) {
        return run_action(*engine_, read_ok(json), CommandOrigin::app);
    }
    // `{"type":"<type>","projectId":"<project>",<rest>}`
    ApiStatus send(std::string_view type, const std::string& rest = "") {
        std::string json = R"({"type":")" + std::string(type) + R"(","projectId":")" + pid_ + '"';
        if (!rest.empty()) json += "," + rest;
        return send_json(json + "}");
    }

    OptimizerDoc doc() { return *load_optimizer_doc(*engine_, project_); }
    std::uint64_t revision() {
        const auto row = db([&](storage::Connection& conn) {
            return storage::read_optimizer_state(conn, project_);
        });
        return row ? row->revision : 0;
    }
    void seed(const std::function<void(OptimizerDoc&)>& change) {
        ASSERT_TRUE(change_optimizer_doc(*engine_, project_, [&](OptimizerDoc& d) -> ApiStatus {
            change(d);
            return {};
        }));
    }
    // An English main locale with a chosen custom option and two drafts: de-DE ready, en-GB ready.
    void seed_chosen() {
        seed([](OptimizerDoc& d) { d.state.main_locale = "en-US"; });
        ASSERT_TRUE(send("optimizer.option.add",
                         R"("listing":{"locale":"en-US","title":"Notes","subtitle":"Jot"})"));
        ASSERT_TRUE(send("optimizer.choose", R"("optionId":"opt-1","corePhrases":["notes"])"));
        seed([](OptimizerDoc& d) {
            for (const char* locale : {"de-DE", "en-GB"}) {
                LocaleDraft draft;
                draft.locale = locale;
                draft.listing.locale = locale;
                draft.listing.title = std::string("Title ") + locale;
                draft.status = LocaleStatus::ready;
                d.state.locales.push_back(draft);
            }
        });
        state_changes();
    }
    ::testing::AssertionResult refused(const ApiStatus& got, std::string_view code,
                                       std::string_view message) {
        if (got) return ::testing::AssertionFailure() << "succeeded";
        if (got.error().code != code || got.error().message != message) {
            return ::testing::AssertionFailure()
                   << got.error().code << " \"" << got.error().message << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<std::optional<std::vector<std::int64_t>>> once() {
        return {std::vector<std::int64_t>{project_}};
    }

    std::int64_t project_ = 0;
    std::string pid_;
};

TEST_F(OptimizerCommandsTest, CustomOptionsAreNumberedOnceAndEachAddIsOneRevision) {
    ASSERT_TRUE(send("optimizer.option.add", R"("listing":{"locale":"fr-FR","title":"Notes"})"));
    EXPECT_EQ(revision(), 1u);
    EXPECT_EQ(state_changes(), once());
    ASSERT_TRUE(send("optimizer.option.add", R"("listing":{"locale":"fr-FR","title":"Jot"},"label":"Mine")"));
    EXPECT_EQ(revision(), 2u);
    EXPECT_EQ(state_changes(), once());

    OptimizerDoc d = doc();
    ASSERT_EQ(d.state.options.size(), 2u);
    EXPECT_EQ(d.state.step, OptimizerStep::options);
    const ListingOption& first = d.state.options[0];
    EXPECT_EQ(first.id, "opt-1");
    EXPECT_EQ(first.label, "Option 1");
    EXPECT_EQ(first.rationale, "Custom option");
    EXPECT_TRUE(first.custom);
    EXPECT_EQ(first.listing.locale, "en-US");
    EXPECT_EQ(d.state.options[1].id, "opt-2");
    EXPECT_EQ(d.state.options[1].label, "Mine");

    ASSERT_TRUE(send("optimizer.option.remove", R"("optionId":"opt-2")"));
    ASSERT_TRUE(send("optimizer.option.remove", R"("optionId":"opt-9")"));  // still a revision
    EXPECT_EQ(revision(), 4u);
    ASSERT_TRUE(send("optimizer.option.add", R"("listing":{"locale":"fr-FR","title":"Again"})"));
    EXPECT_EQ(doc().state.options.back().id, "opt-3");

    EXPECT_TRUE(refused(send("optimizer.option.update", R"("optionId":"opt-7","listing":{"locale":"en-US"})"),
                        "not_found", "option opt-7 not found"));
    EXPECT_EQ(revision(), 5u);
}

TEST_F(OptimizerCommandsTest, ChoosingNormalisesCorePhrasesAndChecksTheirCount) {
    ASSERT_TRUE(send("optimizer.option.add", R"("listing":{"locale":"fr-FR","title":"Notes"})"));
    state_changes();
    ASSERT_TRUE(send("optimizer.choose", R"("optionId":"opt-1","corePhrases":["  Photo  EDITOR ",""])"));
    OptimizerDoc d = doc();
    EXPECT_EQ(d.state.core_phrases, std::vector<std::string>{"photo editor"});
    EXPECT_EQ(d.state.chosen_option_id, "opt-1");
    EXPECT_EQ(d.state.step, OptimizerStep::chosen);
    EXPECT_EQ(state_changes(), once());

    const std::uint64_t before = revision();
    for (const std::string phrases : {R"(["a","b","c","d","e"])", R"(["", "   "])"}) {
        EXPECT_TRUE(refused(send("optimizer.choose", R"("optionId":"opt-1","corePhrases":)" + phrases),
                            "invalid_input", "pick between 1 and 4 core phrases"))
            << phrases;
    }
    EXPECT_TRUE(refused(send("optimizer.choose", R"("optionId":"opt-5","corePhrases":["x"])"),
                        "not_found", "option opt-5 not found"));
    EXPECT_EQ(revision(), before);
    EXPECT_TRUE(state_changes().empty());
}

TEST_F(OptimizerCommandsTest, ChangingTheChoiceMarksDraftsStaleAndEmptiesTheHistory) {
    seed_chosen();
    ASSERT_TRUE(send("optimizer.locale.set", R"("locale":"de-DE","fields":{"title":"Neu"})"));
    ASSERT_EQ(doc().state.history.undo.size(), 1u);

    // The same option with the same phrases keeps both.
    ASSERT_TRUE(send("optimizer.choose", R"("optionId":"opt-1","corePhrases":["Notes"])"));
    EXPECT_EQ(doc().state.history.undo.size(), 1u);
    EXPECT_FALSE(doc().state.locales[1].stale);

    ASSERT_TRUE(send("optimizer.choose", R"("optionId":"opt-1","corePhrases":["notes","jot"])"));
    const OptimizerDoc d = doc();
    EXPECT_TRUE(d.state.history.undo.empty());
    EXPECT_TRUE(d.state.locales[0].stale && d.state.locales[1].stale);

    ASSERT_TRUE(send("optimizer.option.remove", R"("optionId":"opt-1")"));
    EXPECT_FALSE(doc().state.chosen_option_id);
    EXPECT_EQ(doc().state.step, OptimizerStep::options);
}

TEST_F(OptimizerCommandsTest, UpdatingTheChosenOptionMarksDraftsStaleAndCarriesItsCopy) {
    seed_chosen();
    ASSERT_TRUE(send("optimizer.option.update",
                     R"("optionId":"opt-1","listing":{"locale":"de-DE","title":"Notes 2","description":"All new"})"));
    const OptimizerDoc d = doc();
    const ListingOption& option = d.state.options[0];
    EXPECT_EQ(option.listing.locale, "en-US");
    EXPECT_EQ(option.label, "Option 1");
    EXPECT_TRUE(option.custom);
    EXPECT_TRUE(d.state.stale);
    EXPECT_TRUE(d.state.locales[0].stale && d.state.locales[1].stale);
    EXPECT_EQ(d.state.copy.description, "All new");
    EXPECT_TRUE(d.state.copy.publish_description);
    EXPECT_EQ(d.state.locales[1].listing.description, "All new");  // the English draft follows
}

TEST_F(OptimizerCommandsTest, JobCommandsNeedAnAiProviderFirst) {
    EXPECT_TRUE(refused(send("optimizer.start", R"("locale":"en-US")"), "ai_not_configured",
                        "No AI provider is set up. Choose one in Settings \u203a AI."));
    select_ai("gemini");
    EXPECT_TRUE(refused(send("optimizer.localize", ""), "invalid_input",
                        "choose a listing option and its core phrases first"));
    EXPECT_TRUE(refused(send_json(R"({"type":"optimizer.copy.rewrite","projectId":"x"})"),
                        "invalid_input", "invalid project id \"x\""));
    EXPECT_TRUE(queued_tasks().empty());

    ASSERT_TRUE(send("optimizer.start", R"("locale":"en-US")"));
    ASSERT_TRUE(send("optimizer.review", ""));
    ASSERT_TRUE(send("optimizer.copy.rewrite", R"("fields":[])"));
    seed_chosen();
    ASSERT_TRUE(send("optimizer.localize", ""));
    expect_queued({JobTask{tasks::OptimizerStart{project_, "en-US", std::nullopt, std::nullopt}},
                   JobTask{tasks::OptimizerReview{project_, {}}},
                   JobTask{tasks::OptimizerCopy{project_, std::vector<CopyField>{}, std::nullopt,
                                                std::nullopt}},
                   JobTask{tasks::OptimizerLocalize{project_, std::nullopt, std::nullopt, false,
                                                    LocalizeScope::markets, false}}});
}

TEST_F(OptimizerCommandsTest, CopyFieldsFollowTheStore) {
    using Fields = std::optional<std::vector<CopyField>>;
    const std::vector<CopyField> none;
    const std::vector<CopyField> promo{CopyField::promotional_text};
    const std::vector<CopyField> promo_twice{CopyField::promotional_text,
                                             CopyField::promotional_text};
    EXPECT_EQ(*check_copy_fields(Store::apple, std::nullopt),
              (std::vector{CopyField::description, CopyField::promotional_text}));
    EXPECT_EQ(*check_copy_fields(Store::apple, Fields(promo_twice)), promo);
    EXPECT_EQ(*check_copy_fields(Store::google, Fields(none)), std::vector{CopyField::description});
    const auto refused_promo = check_copy_fields(Store::google, Fields(promo));
    ASSERT_FALSE(refused_promo);
    EXPECT_EQ(refused_promo.error().message, "Google listings have no promotional text");
}

TEST_F(OptimizerCommandsTest, HistoryKeepsTheNewestTwentySteps) {
    seed_chosen();
    for (int i = 1; i <= 21; ++i) {
        ASSERT_TRUE(send("optimizer.locale.set",
                         R"("locale":"de-DE","fields":{"title":"T)" + std::to_string(i) + R"("})"));
    }
    const auto undo = doc().state.history.undo;
    ASSERT_EQ(undo.size(), 20u);
    EXPECT_EQ(undo.front().edits[0].after, "T2");
    EXPECT_EQ(undo.back().edits[0].after, "T21");

    // A description edit is kept on the draft but records nothing.
    ASSERT_TRUE(send("optimizer.locale.set", R"("locale":"DE-de","fields":{"description":"Lang"})"));
    const OptimizerDoc d = doc();
    EXPECT_EQ(d.state.history.undo.size(), 20u);
    EXPECT_EQ(d.state.locales[0].edited_fields,
              (std::vector{ListingField::title, ListingField::description}));
    EXPECT_EQ(d.state.locales[0].status, LocaleStatus::edited);
}

TEST_F(OptimizerCommandsTest, UndoSkipsATextChangedSinceAndRedoRestoresTheRest) {
    seed_chosen();
    ASSERT_TRUE(send("optimizer.locale.set", R"("locale":"de-DE","fields":{"title":"A"})"));
    ASSERT_TRUE(send("optimizer.locale.set",
                     R"("locale":"en-GB","fields":{"title":"B","subtitle":"Sub"})"));
    // The title of en-GB changed behind the history's back.
    seed([](OptimizerDoc& d) { d.state.locales[1].listing.title = "By hand"; });
    state_changes();

    ASSERT_TRUE(send("optimizer.undo"));
    EXPECT_EQ(state_changes(), once());
    OptimizerDoc d = doc();
    EXPECT_EQ(d.state.locales[1].listing.title, "By hand");
    EXPECT_FALSE(d.state.locales[1].listing.subtitle);
    ASSERT_EQ(d.state.history.redo.size(), 1u);
    EXPECT_EQ(d.state.history.redo[0].edits.size(), 1u);  // only the subtitle was undone
    EXPECT_TRUE(d.state.review.stale);

    ASSERT_TRUE(send("optimizer.undo"));
    EXPECT_EQ(doc().state.locales[0].listing.title, "Title de-DE");
    ASSERT_TRUE(send("optimizer.redo"));
    ASSERT_TRUE(send("optimizer.redo"));
    d = doc();
    EXPECT_EQ(d.state.locales[0].listing.title, "A");
    EXPECT_EQ(d.state.locales[1].listing.subtitle, "Sub");
    EXPECT_EQ(d.state.history.undo.size(), 2u);
    EXPECT_TRUE(refused(send("optimizer.redo"), "invalid_input", "nothing to redo"));
}

TEST_F(OptimizerCommandsTest, AReviewChangeIsPutBackOnce) {
    seed_chosen();
    seed([](OptimizerDoc& d) {
        d.state.locales[0].listing.title = "Reviewed";
        ReviewChange change;
        change.id = "rc-1";
        change.locale = "de-DE";
        change.field = ListingField::title;
        change.before = "Original";
        change.after = "Reviewed";
        change.applied = true;
        d.state.review.changes = {change};
    });
    ASSERT_TRUE(send("optimizer.review.undo", R"("changeId":"rc-1")"));
    OptimizerDoc d = doc();
    EXPECT_EQ(d.state.locales[0].listing.title, "Original");
    EXPECT_TRUE(d.state.review.changes[0].undone);
    ASSERT_EQ(d.state.history.undo.back().label, "Undo review change");

    EXPECT_TRUE(refused(send("optimizer.review.undo", R"("changeId":"rc-1")"), "invalid_input",
                        "this change is not in the draft"));
    EXPECT_TRUE(refused(send("optimizer.review.undo", R"("changeId":"rc-2")"), "not_found",
                        "review change rc-2 not found"));

    // Undoing the undo brings the reviewed text back and the change in again.
    ASSERT_TRUE(send("optimizer.undo"));
    d = doc();
    EXPECT_EQ(d.state.locales[0].listing.title, "Reviewed");
    EXPECT_FALSE(d.state.review.changes[0].undone);
    seed([](OptimizerDoc& x) { x.state.locales[0].listing.title = "Hand"; });
    EXPECT_TRUE(refused(send("optimizer.review.undo", R"("changeId":"rc-1")"), "invalid_input",
                        "this field changed after the review; edit it directly"));
}

TEST_F(OptimizerCommandsTest, LocaleCommandsFindDraftsAndCandidates) {
    seed_chosen();
    EXPECT_TRUE(refused(send("optimizer.locale.set", R"("locale":"xx-YY","fields":{})"),
                        "not_found", "locale xx-YY not found"));
    ASSERT_TRUE(send("optimizer.locale.set", R"("locale":"DE-de","fields":{"title":" Neu ","subtitle":"  "})"));
    OptimizerDoc d = doc();
    EXPECT_EQ(d.state.locales[0].listing.title, " Neu ");
    EXPECT_EQ(d.state.history.undo.back().label, "Edit de-DE");

    seed([](OptimizerDoc& x) {
        LocaleCandidates set;
        set.keyword = "notes";
        set.options = {LocaleCandidate{"notizen"}, LocaleCandidate{"notiz"}};
        set.options[1].picked = true;
        x.state.locales[0].candidates = {set};
    });
    EXPECT_TRUE(refused(send("optimizer.locale.pick",
                             R"("locale":"de-DE","keyword":"NOTES","phrase":"Notizen")"),
                        "not_found", "candidate Notizen not found"));
    EXPECT_TRUE(refused(send("optimizer.locale.pick",
                             R"("locale":"de-DE","keyword":"jot","phrase":"notizen")"),
                        "not_found", "core phrase jot not found"));
    ASSERT_TRUE(send("optimizer.locale.pick", R"("locale":"de-DE","keyword":"NOTES","phrase":"notizen")"));
    d = doc();
    EXPECT_TRUE(d.state.locales[0].candidates[0].options[0].picked);
    EXPECT_FALSE(d.state.locales[0].candidates[0].options[1].picked);
    EXPECT_TRUE(d.state.locales[0].stale);
}

TEST_F(OptimizerCommandsTest, CopyTextsAreCheckedAndTheEnglishDraftsFollowTheDescription) {
    seed_chosen();
    ASSERT_TRUE(send("optimizer.copy.set", R"("description":")" + std::string(4000, 'a') + "\""));
    const std::string two_spaces = " " + std::string(3999, 'a') + " ";
    EXPECT_TRUE(refused(send("optimizer.copy.set", R"("description":")" + two_spaces + "\""),
                        "invalid_input", "the description is 4001 characters (max 4000)"));

    ASSERT_TRUE(send("optimizer.copy.set",
                     R"("description":" New words ","targetPhrases":["Photo  Editor","photo editor","","a","b","c","d","e","f","g","h"])"));
    OptimizerDoc d = doc();
    EXPECT_EQ(d.state.copy.description, "New words");
    EXPECT_TRUE(d.state.copy.publish_description);
    EXPECT_EQ(d.state.copy.target_phrases,
              (std::vector<std::string>{"photo editor", "a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(d.state.locales[1].listing.description, "New words");  // en-GB follows
    EXPECT_FALSE(d.state.locales[0].listing.description);            // de-DE does not

    // Switched off by the owner: held, and the English draft loses it again.
    ASSERT_TRUE(send("optimizer.copy.set", R"("publishDescription":false)"));
    d = doc();
    EXPECT_TRUE(d.state.copy.description_held);
    EXPECT_FALSE(d.state.copy.publish_description);
    EXPECT_FALSE(d.state.locales[1].listing.description);
}

TEST_F(OptimizerCommandsTest, GooglePlayHasNoPromotionalText) {
    const auto play = add_project("Play", "com.x", Store::google);
    const auto copy = [&](const std::string& rest) {
        return send_json(R"({"type":"optimizer.copy.set","projectId":")" + std::to_string(play) +
                    "\"," + rest + "}");
    };
    EXPECT_TRUE(refused(copy(R"("promotionalText":"Sale")"), "invalid_input",
                        "Google listings have no promotional text"));
    EXPECT_TRUE(refused(copy(R"("publishPromotionalText":true)"), "invalid_input",
                        "Google Play listings have no promotional text"));
    EXPECT_TRUE(copy(R"("promotionalText":"  ")"));
    EXPECT_TRUE(refused(copy(R"("description":")" + std::string(4001, 'b') + "\""),
                        "invalid_input", "the full description is 4001 characters (max 4000)"));
}

TEST_F(OptimizerCommandsTest, LinksAreCheckedAsTheyWouldBeStored) {
    struct Case {
        std::string rest;
        std::string message;
    };
    const Case cases[] = {
        {R"("marketingUrl":"ftp://example.com")", "the marketing URL must start with https://"},
        {R"("supportUrl":"not a link")", "the support URL is not a valid link"},
        {R"("privacyUrl":"https://e.com/)" + std::string(242, 'p') + "\"",
         "the privacy policy URL is longer than 255 characters"},
        {R"("whatsNew":")" + std::string(4001, 'w') + "\"", "What's New is limited to 4000 characters"},
        {R"("contactEmail":"a@b")", "the contact email looks wrong"},
        {R"("contactEmail":"a@b.")", "the contact email looks wrong"},
        {R"("contactEmail":"@b.co")", "the contact email looks wrong"},
        {R"("contactEmail":"a b@c.co")", "the contact email looks wrong"},
        {R"("contactEmail":")" + std::string(249, 'a') + "@b.com\"",
         "the contact email looks wrong"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(refused(send("optimizer.links.set", c.rest), "invalid_input", c.message))
            << c.rest;
    }
    EXPECT_EQ(revision(), 0u);
    ASSERT_TRUE(send("optimizer.links.set",
                     R"("marketingUrl":" https://notes.app ","contactEmail":"me@notes.app","publish":true)"));
    const ListingLinks links = doc().state.links;
    EXPECT_EQ(links.marketing_url, "https://notes.app");
    EXPECT_EQ(links.contact_email, "me@notes.app");
    EXPECT_TRUE(links.publish);
    ASSERT_TRUE(send("optimizer.links.set", R"("marketingUrl":"")"));
    EXPECT_FALSE(doc().state.links.marketing_url);
}

TEST_F(OptimizerCommandsTest, ClearKeepsOnlyTheLinksAndAlwaysAnnounces) {
    ASSERT_TRUE(send("optimizer.option.add", R"("listing":{"locale":"fr-FR","title":"Notes"})"));
    ASSERT_TRUE(send("optimizer.clear"));
    EXPECT_EQ(revision(), 0u);
    state_changes();

    seed_chosen();
    ASSERT_TRUE(send("optimizer.links.set", R"("publish":true)"));
    state_changes();
    ASSERT_TRUE(send("optimizer.clear"));
    EXPECT_EQ(state_changes(), once());
    EXPECT_EQ(revision(), 1u);
    const OptimizerDoc d = doc();
    EXPECT_TRUE(d.state.links.publish);
    EXPECT_TRUE(d.state.options.empty());
    EXPECT_TRUE(d.state.locales.empty());
    EXPECT_EQ(d.next_option, 1u);
}

}  // namespace
}  // namespace vorlaquin::engine
