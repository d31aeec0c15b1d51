#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/projects.hpp"
#include "vorlaquin/storage/folders.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"
#include "vorlaquin/storage/project_pairs.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using storage::ProjectKind;
using tasks::AddAll;
using tasks::Brainstorm;
using tasks::Localize;
using tasks::RefreshListing;
using tasks::SetupProject;
using testing::fails_with;

class ProjectCommandsTest : public testing::CommandsFixture {
  protected:
    template <class Command>
    HandlerResult run(const Command& command) {
        return run_command(*engine_, command);
    }
    ProjectAdd app(std::string app_id_or_url, Store store = Store::apple) {
        ProjectAdd add;
        add.store = store;
        add.app_id_or_url = std::move(app_id_or_url);
        return add;
    }
    std::vector<storage::Folder> folders() {
        return db([](storage::Connection& conn) { return storage::list_folders(conn); });
    }
};

// ---- ids and app references

TEST(ProjectIds, ReadSignedDecimalTextAndRepeatTheTextAsSent) {
    const std::pair<std::string_view, std::int64_t> good[] = {
        {"42", 42},
        {" 42 ", 42},
        {"\u00a042\t", 42},
        {"+42", 42},
        {"0042", 42},
        {"9223372036854775807", INT64_MAX},
        {"+00000000000000000000042", 42},
    };
    for (const auto& [text, id] : good) EXPECT_EQ(parse_id("project", text), id) << text;
    for (std::string_view text :
         {"0", "-5", "+", "-", "", "4 2", "42a", "9223372036854775808", "+-4", "0x10"}) {
        const auto got = parse_id("folder", text);
        ASSERT_FALSE(got.has_value()) << text;
        EXPECT_EQ(got.error().code, "invalid_input");
        EXPECT_EQ(got.error().message, "invalid folder id \"" + std::string(text) + "\"");
    }
}

// ---- project.add

TEST_F(ProjectCommandsTest, AddQueuesOneSetupJobAndGivesTheNewProject) {
    auto add = app("https://apps.apple.com/DE/app/notes/id0123456?mt=8");
    add.kind = AppKind::competitor;
    add.markets = std::vector<std::string>{"FR", " de", "fr"};
    add.brief = "  Notes for teams  ";
    add.ai = AiProviderId::codex;
    const auto result = run(add);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_TRUE(result->has_value());
    ASSERT_EQ(result->value().size(), 1u);
    const std::int64_t id = result->value().front();

    const auto row = project(id);
    EXPECT_EQ(row.name, "0123456");
    EXPECT_EQ(row.store_app_id, "0123456");
    EXPECT_EQ(row.kind, ProjectKind::competitor);
    EXPECT_EQ(row.main_country, "de");
    EXPECT_EQ(row.brief, "Notes for teams");
    EXPECT_EQ(markets(id), (std::vector<std::string>{"de", "fr"}));
    expect_queued({JobTask{SetupProject{id, true, AiProviderId::codex}}});
    EXPECT_EQ(state_changes(),
              (std::vector<std::optional<std::vector<std::int64_t>>>{std::nullopt}));
}

TEST_F(ProjectCommandsTest, AddTakesDefaultMarketsAfterTheMainCountry) {
    set_default_markets(Store::google, {"gb", "us", "de"});
    auto add = app(" com.example.notes ", Store::google);
    add.markets = std::vector<std::string>{};
    const auto result = run(add);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const std::int64_t id = result->value().front();
    EXPECT_EQ(project(id).store_app_id, "com.example.notes");
    EXPECT_EQ(markets(id), (std::vector<std::string>{"us", "gb", "de"}));

    const auto linked =
        run(app("https://play.google.com/store/apps/details?id=com.x.y&gl=FR", Store::google));
    ASSERT_TRUE(linked.has_value()) << linked.error().message;
    EXPECT_EQ(markets(linked->value().front()), (std::vector<std::string>{"fr", "gb", "us", "de"}));
}

TEST_F(ProjectCommandsTest, AddWritesTheMainLocaleAsTheStoreSpellsIt) {
    auto add = app("555");
    add.main_locale = "  en-gb ";
    const auto result = run(add);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const std::int64_t id = result->value().front();
    const auto stored =
        db([&](storage::Connection& conn) { return storage::read_optimizer_state(conn, id); });
    ASSERT_TRUE(stored.has_value());
    const auto doc = nlohmann::json::parse(stored->state);
    EXPECT_EQ(doc["state"]["mainLocale"], "en-GB");
    EXPECT_EQ(doc["state"]["projectId"], std::to_string(id));
    EXPECT_EQ(doc["state"]["step"], "idle");
    EXPECT_EQ(doc["nextOption"], 1);
}

TEST_F(ProjectCommandsTest, AddRefusesBeforeWritingAnything) {
    const auto existing = add_project_of(ProjectKind::mine, Store::apple, "777", "Tracked Notes");
    const std::string long_brief(4001, 'b');
    struct Case {
        ProjectAdd add;
        testing::ExpectedError error;
    };
    auto with = [&](ProjectAdd add, auto change) {
        change(add);
        return add;
    };
    const Case cases[] = {
        {app("777"), {"conflict", "Tracked Notes is already tracked"}},
        {app("https://apps.apple.com/us/app/x/id777"),
         {"conflict", "Tracked Notes is already tracked"}},
        {with(app("1"), [](auto& a) { a.main_locale = " iw-IL "; }),
         {"invalid_input", "iw-IL is not a listing language this store accepts"}},
        {with(app("1"), [&](auto& a) { a.brief = long_brief; }),
         {"invalid_input", "the brief is limited to 4000 characters"}},
        {app("com.example.notes"),
         {"invalid_input", "invalid input: 'com.example.notes': Bad scheme"}},
        {app("https://example.com/id5"),
         {"invalid_input", "invalid input: 'https://example.com/id5': not an App Store link"}},
        {app("notes", Store::google), {"invalid_input", "not a Google Play app URL: notes"}},
        {with(app("1"),
              [](auto& a) {
                  a.markets = std::vector<std::string>{"de", "zz "};
              }),
         {"invalid_input", "unknown Apple market \"zz \""}},
        {with(app("1"), [](auto& a) { a.folder_id = "seven"; }),
         {"invalid_input", "invalid folder id \"seven\""}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(fails_with(run(c.add), c.error)) << c.add.app_id_or_url;
    }
    EXPECT_TRUE(queued_tasks().empty());
    EXPECT_EQ(db([](storage::Connection& conn) { return storage::list_projects(conn); }).size(),
              1u);
    EXPECT_EQ(project(existing).name, "Tracked Notes");
}

TEST_F(ProjectCommandsTest, AddKeepsABriefOfExactlyTheLimitAndDropsABlankOne) {
    auto full = app("1");
    full.brief = " " + std::string(4000, 'x') + " ";
    const auto first = run(full);
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(project(first->value().front()).brief, std::string(4000, 'x'));
    auto blank = app("2");
    blank.brief = "   ";
    blank.main_locale = "  ";
    const auto second = run(blank);
    ASSERT_TRUE(second.has_value()) << second.error().message;
    EXPECT_EQ(project(second->value().front()).brief, std::nullopt);
}

// ---- app references as project.add reads them

TEST_F(ProjectCommandsTest, AppReferencesGiveTheIdAndTheLinksCountry) {
    struct Case {
        Store store;
        std::string text;
        std::string id;
        std::string main_country;
    };
    const Case cases[] = {
        {Store::apple, " 00123 ", "00123", "us"},
        {Store::apple, "https://apps.apple.com/GB/app/notes/id42", "42", "gb"},
        {Store::apple, "https://APPS.apple.com/app/notes/id43", "43", "us"},
        {Store::apple, "http://itunes.apple.com/fr/app/id/x?id=44&id=45", "44", "fr"},
        {Store::apple, "https://apps.apple.com/?id=abc&id=46", "46", "us"},
        {Store::apple, "https://apps.apple.com/xx/app/id47", "47", "us"},
        {Store::google, "Com.Example_1.app2", "Com.Example_1.app2", "us"},
        {Store::google, "market://details?id=com.a.b&gl=DE", "com.a.b", "de"},
        {Store::google, "https://play.google.com/store/apps/details//?id=com.c.d&hl=de", "com.c.d",
         "us"},
    };
    for (const auto& c : cases) {
        const auto result = run(app(c.text, c.store));
        ASSERT_TRUE(result.has_value()) << c.text << ": " << result.error().message;
        const auto row = project(result->value().front());
        EXPECT_EQ(row.store_app_id, c.id) << c.text;
        EXPECT_EQ(row.main_country, c.main_country) << c.text;
    }
    const std::pair<Store, std::string> refused[] = {
        {Store::apple, "https://apps.apple.com/us/app/notes/id?id=x"},
        {Store::google, "com..notes"},
        {Store::google, "https://play.google.com/store/apps/dev?id=com.a.b"},
        {Store::google, "ftp://play.google.com/store/apps/details?id=com.a.b"},
    };
    for (const auto& [store, text] : refused) {
        const auto result = run(app(text, store));
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_EQ(result.error().code, "invalid_input");
    }
    EXPECT_EQ(run(app("https://apps.apple.com/us/app/notes/id?id=x")).error().message,
              "invalid input: 'https://apps.apple.com/us/app/notes/id?id=x': no app id in link");
}

// ---- project.link

TEST_F(ProjectCommandsTest, LinkTurnsAnIdeaIntoAnAppAndQueuesItsSetup) {
    const auto idea = add_idea();
    const auto result = run(
        ProjectLink{std::to_string(idea), "https://apps.apple.com/us/app/x/id99", AppKind::mine});
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(*result, ChangedProjects(std::vector<std::int64_t>{idea}));
    const auto row = project(idea);
    EXPECT_EQ(row.kind, ProjectKind::mine);
    EXPECT_EQ(row.store_app_id, "99");
    expect_queued({JobTask{SetupProject{idea, false, std::nullopt}}});
    EXPECT_EQ(
        state_changes(),
        (std::vector<std::optional<std::vector<std::int64_t>>>{std::vector<std::int64_t>{idea}}));
}

TEST_F(ProjectCommandsTest, LinkRefusals) {
    const auto app_project = add_project_of(ProjectKind::competitor, Store::apple, "5", "Rival");
    const auto idea = add_idea();
    struct Case {
        ProjectLink link;
        testing::ExpectedError error;
    };
    const Case cases[] = {
        {{std::to_string(app_project), "6", AppKind::mine},
         {"invalid_input", "this project already has an app"}},
        {{std::to_string(idea), "5", AppKind::mine}, {"conflict", "Rival is already tracked"}},
        {{std::to_string(idea), "com.example.app", AppKind::mine},
         {"invalid_input", "invalid input: 'com.example.app': Bad scheme"}},
        {{"x1", "6", AppKind::mine}, {"invalid_input", "invalid project id \"x1\""}},
        {{"404", "6", AppKind::mine}, {"not_found", "project 404 not found"}},
    };
    for (const auto& c : cases) EXPECT_TRUE(fails_with(run(c.link), c.error)) << c.link.id;
    EXPECT_EQ(project(idea).kind, ProjectKind::brainstorm);
    EXPECT_EQ(project(app_project).store_app_id, "5");
    EXPECT_TRUE(queued_tasks().empty());
}

// ---- project.brainstorm and project.addAll

TEST_F(ProjectCommandsTest, BrainstormNeedsAnAiThenABrief) {
    EXPECT_TRUE(fails_with(
        run(ProjectBrainstorm{Store::apple, "   ", std::nullopt}),
        {"ai_not_configured", "No AI provider is set up. Choose one in Settings \u203a AI."}));
    select_ai("claude_code");
    EXPECT_TRUE(fails_with(run(ProjectBrainstorm{Store::apple, " \u00a0\n ", std::nullopt}),
                           {"invalid_input", "describe the app idea first"}));
    EXPECT_TRUE(fails_with(
        run(ProjectBrainstorm{Store::apple, "A habit app", std::vector<std::string>{"de", "mars"}}),
        {"invalid_input", "unknown Apple market \"mars\""}));
    EXPECT_TRUE(queued_tasks().empty());
    EXPECT_TRUE(db([](storage::Connection& conn) { return storage::list_projects(conn); }).empty());
}

TEST_F(ProjectCommandsTest, BrainstormCreatesANewIdeaInUsFirst) {
    select_ai("codex");
    set_default_markets(Store::apple, {"gb"});
    const auto given = run(
        ProjectBrainstorm{Store::apple, "  A habit app  ", std::vector<std::string>{"de", "us"}});
    ASSERT_TRUE(given.has_value()) << given.error().message;
    const std::int64_t id = given->value().front();
    const auto row = project(id);
    EXPECT_EQ(row.name, "New idea");
    EXPECT_EQ(row.kind, ProjectKind::brainstorm);
    EXPECT_EQ(row.store_app_id, std::nullopt);
    EXPECT_EQ(row.brief, "A habit app");
    EXPECT_EQ(markets(id), (std::vector<std::string>{"us", "de"}));
    expect_queued({JobTask{Brainstorm{id}}});
    EXPECT_EQ(state_changes(),
              (std::vector<std::optional<std::vector<std::int64_t>>>{std::nullopt}));

    for (auto listed : {std::optional<std::vector<std::string>>{},
                        std::optional<std::vector<std::string>>{std::vector<std::string>{}}}) {
        const auto defaults = run(ProjectBrainstorm{Store::apple, "Another", listed});
        ASSERT_TRUE(defaults.has_value()) << defaults.error().message;
        EXPECT_EQ(markets(defaults->value().front()), (std::vector<std::string>{"us", "gb"}));
    }
}

TEST_F(ProjectCommandsTest, AddAllQueuesOneJobPerCommand) {
    for (int i = 0; i < 2; ++i) {
        const auto result = run(ProjectAddAll{Store::google});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, ChangedProjects(std::vector<std::int64_t>{}));
    }
    expect_queued({JobTask{AddAll{Store::google}}, JobTask{AddAll{Store::google}}});
}

// ---- folders

TEST_F(ProjectCommandsTest, FoldersAreCreatedLastRenamedAndRemoved) {
    for (const char* name : {" Games ", "Tools", "Work"}) {
        const auto result = run(FolderCreate{name});
        ASSERT_TRUE(result.has_value()) << result.error().message;
        EXPECT_EQ(*result, ChangedProjects(std::vector<std::int64_t>{}));
    }
    auto list = folders();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Games");
    EXPECT_EQ((std::vector<std::int64_t>{list[0].position, list[1].position, list[2].position}),
              (std::vector<std::int64_t>{0, 1, 2}));

    ASSERT_TRUE(run(FolderRename{std::to_string(list[1].id), "  Utilities "}).has_value());
    EXPECT_EQ(folders()[1].name, "Utilities");

    const auto inside = add_project_of(ProjectKind::mine, Store::apple, "10", "Inside");
    ASSERT_TRUE(run(ProjectMove{std::to_string(inside), std::to_string(list[0].id), std::nullopt})
                    .has_value());
    EXPECT_EQ(project(inside).folder_id, list[0].id);
    ASSERT_TRUE(run(FolderRemove{std::to_string(list[0].id)}).has_value());
    EXPECT_EQ(folders().size(), 2u);
    EXPECT_EQ(project(inside).folder_id, std::nullopt);
}

TEST_F(ProjectCommandsTest, FolderRefusals) {
    struct Case {
        std::variant<FolderCreate, FolderRename, FolderRemove> command;
        testing::ExpectedError error;
    };
    const Case cases[] = {
        {FolderCreate{"  "}, {"invalid_input", "folder name must not be empty"}},
        {FolderRename{"99", " "}, {"invalid_input", "folder name must not be empty"}},
        {FolderRename{"99", "Games"}, {"not_found", "folder 99 not found"}},
        {FolderRename{"nine", "Games"}, {"invalid_input", "invalid folder id \"nine\""}},
        {FolderRemove{"99"}, {"not_found", "folder 99 not found"}},
        {FolderRemove{"0"}, {"invalid_input", "invalid folder id \"0\""}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(fails_with(run(c.command), c.error)) << c.error.message;
    }
    EXPECT_TRUE(folders().empty());
}

// ---- the other project commands

TEST_F(ProjectCommandsTest, UpdateChangesOnlyTheGivenFields) {
    const auto id = add_project_of(ProjectKind::mine, Store::apple, "1", "Notes");
    ASSERT_TRUE(run(ProjectUpdate{std::to_string(id), std::nullopt, "  Facts  ", std::nullopt,
                                  std::nullopt})
                    .has_value());
    clock_->advance(std::chrono::minutes(1));
    const auto result = run(ProjectUpdate{std::to_string(id), std::nullopt, std::nullopt,
                                          CheckSchedule::weekly, std::nullopt});
    EXPECT_EQ(*result, ChangedProjects(std::vector<std::int64_t>{id}));
    auto row = project(id);
    EXPECT_EQ(row.name, "Notes");
    EXPECT_EQ(row.brief, "Facts");
    EXPECT_EQ(row.auto_check, storage::CheckSchedule::weekly);
    EXPECT_EQ(row.updated_at, clock_->now());

    ASSERT_TRUE(
        run(ProjectUpdate{std::to_string(id), std::nullopt, "   ", std::nullopt, std::nullopt})
            .has_value());
    EXPECT_EQ(project(id).brief, std::nullopt);
    EXPECT_TRUE(fails_with(
        run(ProjectUpdate{std::to_string(id), " ", std::nullopt, std::nullopt, std::nullopt}),
        {"invalid_input", "project name must not be empty"}));
    EXPECT_EQ(project(id).name, "Notes");
    EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(ProjectCommandsTest, KindChangesLeaveThePairAndResyncAnOwnApp) {
    const auto apple = add_project_of(ProjectKind::competitor, Store::apple, "1", "Rival");
    const auto google = add_project_of(ProjectKind::competitor, Store::google, "com.r.v", "Rival");
    ASSERT_TRUE(run(ProjectPair{std::to_string(google), std::to_string(apple)}).has_value());
    ASSERT_TRUE(run(ProjectUpdate{std::to_string(apple), std::nullopt, std::nullopt, std::nullopt,
                                  AppKind::mine})
                    .has_value());
    EXPECT_EQ(project(apple).kind, ProjectKind::mine);
    EXPECT_EQ(db([&](storage::Connection& conn) { return storage::paired_project(conn, apple); }),
              std::nullopt);
    expect_queued({JobTask{SetupProject{apple, false, std::nullopt}}});

    const auto idea = add_idea();
    EXPECT_TRUE(fails_with(run(ProjectUpdate{std::to_string(idea), "Renamed", std::nullopt,
                                             std::nullopt, AppKind::mine}),
                           {"invalid_input", "link this idea to its released app first"}));
    EXPECT_EQ(project(idea).name, "Renamed");
}

TEST_F(ProjectCommandsTest, MarketsReplaceTheListAndLocalizeOnlyNewOnes) {
    const auto id = add_project_of(ProjectKind::mine, Store::apple, "1", "Notes", {"us", "de"});
    const auto result = run(ProjectMarkets{std::to_string(id), {"de", "DE", " fr", "us"}});
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(markets(id), (std::vector<std::string>{"de", "fr", "us"}));
    EXPECT_EQ(project(id).main_country, "us");
    expect_queued({JobTask{Localize{id, std::nullopt, std::vector<std::string>{"fr"}, true}}});
    ASSERT_TRUE(run(ProjectMarkets{std::to_string(id), {"fr", "us", "de"}}).has_value());
    EXPECT_EQ(queued_tasks().size(), 1u);
    EXPECT_TRUE(fails_with(run(ProjectMarkets{std::to_string(id), {}}),
                           {"invalid_input", "keep at least one market"}));
    EXPECT_TRUE(fails_with(run(ProjectMarkets{std::to_string(id), {"de", "Atlantis"}}),
                           {"invalid_input", "unknown Apple market \"Atlantis\""}));
    EXPECT_EQ(markets(id), (std::vector<std::string>{"fr", "us", "de"}));
}

TEST_F(ProjectCommandsTest, MoveRemoveResyncAndPairs) {
    const auto a = add_project_of(ProjectKind::mine, Store::apple, "1", "A");
    const auto b = add_project_of(ProjectKind::mine, Store::apple, "2", "B");
    const auto g = add_project_of(ProjectKind::mine, Store::google, "com.a.b", "G");
    ASSERT_TRUE(run(ProjectMove{std::to_string(b), " ", std::to_string(a)}).has_value());
    EXPECT_LT(project(b).position, project(a).position);

    EXPECT_EQ(*run(ProjectResync{std::to_string(a)}),
              ChangedProjects(std::vector<std::int64_t>{a}));
    add_keyword(b, "notes");
    ASSERT_TRUE(run(ProjectResync{std::to_string(b)}).has_value());
    expect_queued({JobTask{SetupProject{a, false, std::nullopt}}, JobTask{RefreshListing{b}}});

    EXPECT_EQ(*run(ProjectPair{std::to_string(g), std::to_string(a)}),
              ChangedProjects(std::vector<std::int64_t>{g, a}));
    EXPECT_TRUE(
        fails_with(run(ProjectPair{std::to_string(b), std::to_string(g)}),
                   {"invalid_input", "one of these apps is already linked; unlink it first"}));
    EXPECT_TRUE(fails_with(run(ProjectPair{std::to_string(a), std::to_string(b)}),
                           {"invalid_input", "link one App Store app with one Google Play app"}));
    EXPECT_EQ(*run(ProjectUnpair{std::to_string(a)}),
              ChangedProjects(std::vector<std::int64_t>{a, g}));
    EXPECT_EQ(*run(ProjectUnpair{std::to_string(a)}),
              ChangedProjects(std::vector<std::int64_t>{a}));
    EXPECT_EQ(*run(ProjectPairDismiss{std::to_string(a), std::to_string(g)}),
              ChangedProjects(std::vector<std::int64_t>{a, g}));

    const auto c = add_project_of(ProjectKind::mine, Store::apple, "3", "C");
    db([&](storage::Connection& conn) {
        return storage::save_setting(conn, "changes.version_day." + std::to_string(c), "2024-01-01",
                                     clock_->now());
    });
    testkit::LogCapture logs;
    EXPECT_EQ(*run(ProjectRemove{std::to_string(c)}),
              ChangedProjects(std::vector<std::int64_t>{c}));
    const auto removed = logs.with_message("project removed");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(*removed[0].field("name"), "C");
    EXPECT_EQ(db([&](storage::Connection& conn) {
                  return storage::read_setting(conn, "changes.version_day." + std::to_string(c));
              }),
              std::nullopt);
    EXPECT_TRUE(fails_with(run(ProjectRemove{std::to_string(c)}),
                           {"not_found", "project " + std::to_string(c) + " not found"}));
    EXPECT_EQ(logs.with_message("project removed").size(), 1u);
}

}  // namespace
}  // namespace vorlaquin::engine
