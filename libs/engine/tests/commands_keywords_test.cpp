#include <gtest/gtest.h>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/keywords.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

using storage::ProjectKind;
using tasks::Check;
using tasks::Localize;
using tasks::Suggest;
using testing::fails_with;
using Changes = std::vector<std::optional<std::vector<std::int64_t>>>;

class KeywordCommandsTest : public testing::CommandsFixture {
  protected:
    void SetUp() override {
        CommandsFixture::SetUp();
        project_ = add_project_of(ProjectKind::mine, Store::apple, "1", "Notes", {"us", "de"});
        pid_ = std::to_string(project_);
    }
    template <class Command>
    HandlerResult run(const Command& command) {
        return run_command(*engine_, command);
    }
    KeywordAdd add(std::string label, std::optional<std::string> market = std::nullopt) {
        return KeywordAdd{pid_, std::move(label), true, KeywordSection::listing, std::move(market)};
    }
    std::optional<storage::TermRow> term(std::int64_t keyword, std::string_view country) {
        return db(
            [&](storage::Connection& conn) { return storage::read_term(conn, keyword, country); });
    }
    std::vector<storage::AvoidPhraseRow> avoided() {
        return db(
            [&](storage::Connection& conn) { return storage::list_avoid_phrases(conn, project_); });
    }
    ChangedProjects just_project() const { return std::vector<std::int64_t>{project_}; }

    std::int64_t project_ = 0;
    std::string pid_;
};

TEST_F(KeywordCommandsTest, AddStoresTheNormalFormAndQueuesItsLocalization) {
    const auto result = run(add("  Photo  EDITOR "));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(*result, just_project());
    const auto stored = keywords(project_);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].label, "photo editor");
    EXPECT_EQ(stored[0].source, storage::KeywordSource::manual);
    EXPECT_EQ(stored[0].section, storage::Section::listing);
    EXPECT_FALSE(stored[0].english_only);
    expect_queued({JobTask{Localize{project_, std::vector{stored[0].id}, std::nullopt, true}}});
    EXPECT_EQ(state_changes(), Changes{just_project()});

    EXPECT_TRUE(
        fails_with(run(add("PHOTO editor")), {"conflict", "\"photo editor\" is already tracked"}));
    EXPECT_EQ(keywords(project_).size(), 1u);
    EXPECT_EQ(queued_tasks().size(), 1u);
    EXPECT_TRUE(state_changes().empty());
}

TEST_F(KeywordCommandsTest, AddWithoutLocalizingMarksTheKeywordEnglishOnly) {
    auto command = add("Notes app");
    command.localize = false;
    command.section = KeywordSection::idea;
    ASSERT_TRUE(run(command).has_value());
    const auto stored = keywords(project_).front();
    EXPECT_TRUE(stored.english_only);
    EXPECT_EQ(stored.section, storage::Section::idea);
    EXPECT_EQ(queued_tasks().size(), 1u);
}

TEST_F(KeywordCommandsTest, AddWithAMarketWritesTheLabelAsThatMarketsPhrase) {
    ASSERT_TRUE(run(add("Photo Editor", "DE ")).has_value());
    const auto created = keywords(project_).front();
    const auto de = term(created.id, "de");
    ASSERT_TRUE(de.has_value());
    EXPECT_EQ(de->phrase, "photo editor");
    EXPECT_EQ(de->source, storage::TermSource::manual);
    EXPECT_EQ(term(created.id, "us"), std::nullopt);
    expect_queued({JobTask{Localize{project_, std::vector{created.id}, std::nullopt, true}}});
}

TEST_F(KeywordCommandsTest, AddingATrackedLabelInAMarketGivesItThatMarketsPhraseOnce) {
    const auto existing = add_keyword(project_, "photo editor");
    (void)state_changes();
    const auto result = run(add("Photo  Editor", " de"));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(*result, just_project());
    EXPECT_EQ(keywords(project_).size(), 1u);
    EXPECT_EQ(term(existing, "de")->phrase, "photo editor");
    expect_queued({JobTask{Check{project_, std::vector<std::string>{"de"}, false}}});
    EXPECT_EQ(state_changes(), Changes{just_project()});

    EXPECT_TRUE(
        fails_with(run(add("photo editor", "de")),
                   {"conflict", "\"photo editor\" is already tracked in DE as \"photo editor\""}));
    EXPECT_EQ(queued_tasks().size(), 1u);
}

TEST_F(KeywordCommandsTest, AddRefusesBeforeWriting) {
    struct Case {
        KeywordAdd command;
        testing::ExpectedError error;
    };
    const Case cases[] = {
        {add(" \t "), {"invalid_input", "keyword label is empty"}},
        {add("notes", "fr"),
         {"invalid_input",
          "France isn't one of this app's markets. Add it in App settings first."}},
        {add("notes", "zz"), {"invalid_input", "unknown market \"zz\""}},
        {KeywordAdd{"p1", "notes", true, KeywordSection::idea, std::nullopt},
         {"invalid_input", "invalid project id \"p1\""}},
        {KeywordAdd{"404", "notes", true, KeywordSection::idea, "de"},
         {"not_found", "project 404 not found"}},
    };
    for (const auto& c : cases) EXPECT_TRUE(fails_with(run(c.command), c.error)) << c.command.label;
    EXPECT_TRUE(keywords(project_).empty());
    EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(KeywordCommandsTest, TheOwnersLabelIsAddedEvenWhenAvoided) {
    ASSERT_TRUE(run(KeywordAvoid{pid_, "Photo Editors", std::nullopt, std::nullopt}).has_value());
    ASSERT_TRUE(run(add("photo editor")).has_value());
    EXPECT_EQ(keywords(project_).size(), 1u);
}

TEST_F(KeywordCommandsTest, UpdateHideAndRemove) {
    const auto first = add_keyword(project_, "notes");
    const auto second = add_keyword(project_, "memo");
    const auto kid = std::to_string(first);

    EXPECT_EQ(*run(KeywordUpdate{kid, "  Quick   NOTES "}), just_project());
    EXPECT_EQ(keyword(first).label, "quick notes");
    EXPECT_TRUE(
        fails_with(run(KeywordUpdate{kid, "MEMO"}), {"conflict", "keyword 'memo' already exists"}));
    EXPECT_TRUE(
        fails_with(run(KeywordUpdate{kid, "   "}), {"invalid_input", "keyword label is empty"}));
    EXPECT_EQ(keyword(first).label, "quick notes");
    EXPECT_EQ(keyword(second).label, "memo");

    EXPECT_EQ(*run(KeywordHide{kid, true}), just_project());
    EXPECT_TRUE(keyword(first).hidden);
    ASSERT_TRUE(run(KeywordHide{kid, false}).has_value());
    EXPECT_FALSE(keyword(first).hidden);

    EXPECT_EQ(*run(KeywordRemove{kid}), just_project());
    EXPECT_EQ(keywords(project_).size(), 1u);
    EXPECT_TRUE(
        fails_with(run(KeywordRemove{kid}), {"not_found", "keyword " + kid + " not found"}));
    EXPECT_TRUE(
        fails_with(run(KeywordHide{"-1", true}), {"invalid_input", "invalid keyword id \"-1\""}));
    EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(KeywordCommandsTest, AvoidingAPhraseHidesItsKeywordAndKeepsTheFirstNote) {
    const auto id = add_keyword(project_, "rival brand");
    EXPECT_EQ(*run(KeywordAvoid{pid_, " Rival  BRAND ", "their trademark", false}), just_project());
    EXPECT_TRUE(keyword(id).hidden);
    ASSERT_TRUE(run(KeywordAvoid{pid_, "rival brand", std::nullopt, std::nullopt}).has_value());
    ASSERT_EQ(avoided().size(), 1u);
    EXPECT_EQ(avoided()[0].phrase, "rival brand");
    EXPECT_EQ(avoided()[0].note, "their trademark");

    ASSERT_TRUE(run(KeywordAvoid{pid_, "RIVAL brand", std::nullopt, true}).has_value());
    EXPECT_FALSE(keyword(id).hidden);
    EXPECT_TRUE(avoided().empty());

    EXPECT_TRUE(fails_with(run(KeywordAvoid{pid_, "  ", std::nullopt, std::nullopt}),
                           {"invalid_input", "the phrase is empty"}));
    EXPECT_TRUE(fails_with(run(KeywordAvoid{"404", "x", std::nullopt, std::nullopt}),
                           {"not_found", "project 404 not found"}));
}

TEST_F(KeywordCommandsTest, LocalizeClearsEnglishOnlyOnlyWithoutMarkets) {
    auto command = add("notes");
    command.localize = false;
    ASSERT_TRUE(run(command).has_value());
    const auto id = keywords(project_).front().id;
    const auto kid = std::to_string(id);
    const auto before = queued_tasks().size();

    EXPECT_EQ(*run(KeywordLocalize{kid, std::vector<std::string>{}}), just_project());
    EXPECT_TRUE(keyword(id).english_only);
    ASSERT_TRUE(run(KeywordLocalize{kid, std::nullopt}).has_value());
    EXPECT_FALSE(keyword(id).english_only);

    auto tasks = queued_tasks();
    ASSERT_EQ(tasks.size(), before + 2);
    EXPECT_TRUE(std::count(tasks.begin(), tasks.end(),
                           JobTask{Localize{project_, std::vector{id}, std::vector<std::string>{},
                                            true}}) == 1);
    EXPECT_TRUE(fails_with(run(KeywordLocalize{"77", std::nullopt}),
                           {"not_found", "keyword 77 not found"}));
}

TEST_F(KeywordCommandsTest, SuggestNeedsAnAiAndAProject) {
    const KeywordsSuggest command{pid_, 0u, std::nullopt};
    EXPECT_TRUE(fails_with(
        run(command),
        {"ai_not_configured", "No AI provider is set up. Choose one in Settings \u203a AI."}));
    select_ai("gemini");
    EXPECT_TRUE(fails_with(run(KeywordsSuggest{"404", 5u, "games"}),
                           {"not_found", "project 404 not found"}));
    EXPECT_TRUE(queued_tasks().empty());
    EXPECT_EQ(*run(command), just_project());
    expect_queued({JobTask{Suggest{project_, 0u, std::nullopt}}});
}

TEST_F(KeywordCommandsTest, TermSetWritesTheOwnersPhraseOrHandsTheMarketBackToLocalization) {
    const auto id = add_keyword(project_, "photo editor");
    const auto kid = std::to_string(id);
    EXPECT_EQ(*run(TermSet{kid, " DE", "  Foto  BEARBEITEN "}), just_project());
    EXPECT_EQ(term(id, "de")->phrase, "foto bearbeiten");
    EXPECT_EQ(term(id, "de")->source, storage::TermSource::manual);
    ASSERT_TRUE(run(TermSet{kid, "jp", "写真 編集"}).has_value());  // not a tracked market
    EXPECT_EQ(term(id, "jp")->phrase, "写真 編集");
    EXPECT_TRUE(queued_tasks().empty());

    ASSERT_TRUE(run(TermSet{kid, "de", "   "}).has_value());
    EXPECT_EQ(term(id, "de"), std::nullopt);
    expect_queued(
        {JobTask{Localize{project_, std::vector{id}, std::vector<std::string>{"de"}, true}}});
    EXPECT_TRUE(fails_with(run(TermSet{kid, "Atlantis", "x"}),
                           {"invalid_input", "unknown market \"atlantis\""}));
}

}  // namespace
}  // namespace vorlaquin::engine
