#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class Projects : public ::testing::Test {
  protected:
    NewProject app(std::string id, std::optional<std::int64_t> folder = std::nullopt) {
        auto p = new_project_row(Store::apple, ProjectKind::mine, "App " + id, "us");
        p.store_app_id = std::move(id);
        p.folder_id = folder;
        return p;
    }
    ProjectRow insert(const NewProject& p) { return VQ_ASSERT_OK(insert_project(conn(), p, now)); }
    std::int64_t folder(std::int64_t id) {
        VQ_ASSERT_OK(execute(conn(),
                             "INSERT INTO folders (id, name, created_at, updated_at) VALUES (?1, "
                             "'f', 0, 0)",
                             id));
        return id;
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
    UtcTime now = at_ms(1'700'000'000'000);
};

TEST_F(Projects, InsertRoundTripsEveryField) {
    auto p = app("123");
    p.name = "  Photo Tool \u2003";
    p.main_country = " GB ";
    p.developer = "Dev";
    p.icon_url = "https://i";
    p.store_url = "https://s";
    p.genre = "Photo";
    p.brief = " brief ";
    p.tagline = "tag";
    auto row = insert(p);
    EXPECT_EQ(row.name, "Photo Tool");
    EXPECT_EQ(row.main_country, "gb");
    EXPECT_EQ(row.brief, " brief ");
    EXPECT_EQ(row.auto_check, CheckSchedule::inherit);
    EXPECT_EQ(row.created_at, now);
    EXPECT_EQ(row.updated_at, now);
    EXPECT_EQ(row.position, 0);
    EXPECT_EQ(row.last_checked_at, std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_project(conn(), row.id)), row);
    EXPECT_EQ(VQ_ASSERT_OK(find_project_by_app(conn(), Store::apple, "123")), row);
    EXPECT_EQ(VQ_ASSERT_OK(find_project_by_app(conn(), Store::google, "123")), std::nullopt);
}

TEST_F(Projects, InsertRefusesBadInputInOrder) {
    auto spaces = app("1");
    spaces.name = "   ";
    spaces.main_country = "usa";  // the name is checked first
    auto bad_country = app("1");
    bad_country.main_country = " usa ";
    auto long_brief = app("1");
    long_brief.brief = std::string(4001, 'a');
    auto idea_with_id = app("1");
    idea_with_id.kind = ProjectKind::brainstorm;
    auto app_without_id = app("1");
    app_without_id.store_app_id.reset();
    const std::pair<NewProject, std::string> cases[] = {
        {spaces, "invalid input: project name must not be empty"},
        {bad_country, "invalid input: invalid country code ' usa '"},
        {long_brief, "invalid input: brief exceeds 4000 characters"},
        {idea_with_id, "invalid input: brainstorm projects have no store app id"},
        {app_without_id, "invalid input: app projects need a store app id"},
    };
    for (const auto& [project, text] : cases) {
        EXPECT_EQ(error_text(insert_project(conn(), project, now)), text);
    }
    EXPECT_TRUE(VQ_ASSERT_OK(list_projects(conn())).empty());
}

TEST_F(Projects, BriefLimitCountsCharacters) {
    auto p = app("1");
    std::string brief;
    for (int i = 0; i < 4000; ++i) brief += "\xc3\xa9";  // é, two bytes
    p.brief = brief;
    EXPECT_EQ(insert(p).brief, brief);
}

TEST_F(Projects, DuplicateStoreAppIsAConstraintFailure) {
    insert(app("1"));
    auto again = insert_project(conn(), app("1"), now);
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is_constraint_violation());
}

TEST_F(Projects, PositionsAndListOrder) {
    auto f1 = folder(1);
    auto f2 = folder(2);
    auto a = insert(app("a", f2));
    auto b = insert(app("b", f1));
    auto c = insert(app("c"));
    auto d = insert(app("d", f1));
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(d.position, 1);
    VQ_ASSERT_OK(execute(conn(), "UPDATE projects SET position = 7 WHERE id = ?1", d.id));
    EXPECT_EQ(insert(app("e", f1)).position, 8);
    std::vector<std::string> order;
    for (const auto& p : VQ_ASSERT_OK(list_projects(conn()))) order.push_back(*p.store_app_id);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "d", "e", "a"}));
    (void)a;
    (void)c;
}

TEST_F(Projects, UpdateAppliesLeaveClearAndSet) {
    auto p = app("1");
    p.developer = "Dev";
    p.genre = "Games";
    p.tagline = "tag";
    auto row = insert(p);
    ProjectPatch patch;
    patch.name = " Renamed ";
    patch.developer = Edit<std::string>::clear();
    patch.tagline = Edit<std::string>::set("");
    patch.main_country = "DE";
    patch.auto_check = CheckSchedule::weekly;
    patch.kind = ProjectKind::competitor;
    auto later = now + std::chrono::minutes(1);
    auto updated = VQ_ASSERT_OK(update_project_row(conn(), row.id, patch, later));
    EXPECT_EQ(updated.name, "Renamed");
    EXPECT_EQ(updated.developer, std::nullopt);
    EXPECT_EQ(updated.genre, "Games");
    EXPECT_EQ(updated.tagline, "");
    EXPECT_EQ(updated.main_country, "de");
    EXPECT_EQ(updated.auto_check, CheckSchedule::weekly);
    EXPECT_EQ(updated.kind, ProjectKind::competitor);
    EXPECT_EQ(updated.updated_at, later);
    EXPECT_EQ(updated.created_at, now);
}

TEST_F(Projects, KindChangesOnlyBetweenMineAndCompetitor) {
    auto mine = insert(app("1"));
    auto idea = insert(new_project_row(Store::google, ProjectKind::brainstorm, "Idea", "us"));
    const std::string refused =
        "invalid input: only an app with a store id switches between mine and competitor";
    ProjectPatch to_idea;
    to_idea.kind = ProjectKind::brainstorm;
    ProjectPatch to_mine;
    to_mine.kind = ProjectKind::mine;
    EXPECT_EQ(error_text(update_project_row(conn(), mine.id, to_idea, now)), refused);
    EXPECT_EQ(error_text(update_project_row(conn(), idea.id, to_mine, now)), refused);
    ProjectPatch blank;
    blank.name = " ";
    EXPECT_EQ(error_text(update_project_row(conn(), mine.id, blank, now)),
              "invalid input: project name must not be empty");
    EXPECT_EQ(error_text(update_project_row(conn(), 999, ProjectPatch{}, now)),
              "project 999 not found");
}

TEST_F(Projects, LinkTurnsAnIdeaIntoAnApp) {
    auto idea = insert(new_project_row(Store::apple, ProjectKind::brainstorm, "Idea", "us"));
    auto rival = insert(app("9"));
    EXPECT_EQ(error_text(link_project_app(conn(), rival.id, "10", ProjectKind::mine, now)),
              "invalid input: only an app idea can be linked to a released app");
    for (auto [id, kind] : {std::pair{"10", ProjectKind::brainstorm}, {"  ", ProjectKind::mine}}) {
        EXPECT_EQ(error_text(link_project_app(conn(), idea.id, id, kind, now)),
                  "invalid input: link to a released app as mine or competitor");
    }
    EXPECT_TRUE(link_project_app(conn(), idea.id, "9", ProjectKind::mine, now)
                    .error()
                    .is_constraint_violation());
    auto linked =
        VQ_ASSERT_OK(link_project_app(conn(), idea.id, " 10 ", ProjectKind::competitor, now));
    EXPECT_EQ(linked.store_app_id, "10");
    EXPECT_EQ(linked.kind, ProjectKind::competitor);
}

TEST_F(Projects, CheckedAtAndDelete) {
    auto row = insert(app("1"));
    VQ_ASSERT_OK(set_project_checked_at(conn(), row.id, at_ms(5)));
    EXPECT_EQ(VQ_ASSERT_OK(read_project(conn(), row.id)).last_checked_at, at_ms(5));
    EXPECT_EQ(error_text(set_project_checked_at(conn(), 77, at_ms(5))), "project 77 not found");
    VQ_ASSERT_OK(replace_project_markets(conn(), row.id, {"us"}));
    VQ_ASSERT_OK(delete_project(conn(), row.id));
    EXPECT_EQ(error_text(delete_project(conn(), row.id)),
              "project " + std::to_string(row.id) + " not found");
    EXPECT_TRUE(VQ_ASSERT_OK(list_project_markets(conn(), row.id)).empty());
}

TEST_F(Projects, ReplaceMarketsKeepsOrderAndDropsRepeats) {
    auto row = insert(app("1"));
    EXPECT_EQ(VQ_ASSERT_OK(replace_project_markets(conn(), row.id, {"US", "gb", "us"})),
              (std::vector<std::string>{"us", "gb"}));
    EXPECT_EQ(VQ_ASSERT_OK(replace_project_markets(conn(), row.id, {"de", " JP", "fr", "us"})),
              (std::vector<std::string>{"de", "jp", "fr", "us"}));
    EXPECT_EQ(VQ_ASSERT_OK(list_project_markets(conn(), row.id)),
              (std::vector<std::string>{"de", "jp", "fr", "us"}));
    EXPECT_EQ(error_text(replace_project_markets(conn(), row.id, {"gb", "usa"})),
              "invalid input: invalid country code 'usa'");
    EXPECT_EQ(VQ_ASSERT_OK(list_project_markets(conn(), row.id)),
              (std::vector<std::string>{"de", "jp", "fr", "us"}));
    EXPECT_EQ(error_text(replace_project_markets(conn(), 404, {"us"})), "project 404 not found");
    EXPECT_TRUE(VQ_ASSERT_OK(replace_project_markets(conn(), row.id, {})).empty());
    EXPECT_TRUE(VQ_ASSERT_OK(list_project_markets(conn(), row.id)).empty());
}

TEST_F(Projects, UnknownStoredKindFailsTheWholeList) {
    insert(app("1"));
    VQ_ASSERT_OK(execute(conn(), "PRAGMA ignore_check_constraints = ON"));
    VQ_ASSERT_OK(execute(conn(), "UPDATE projects SET kind = 'Mine'"));
    EXPECT_EQ(error_text(list_projects(conn())),
              "database error: conversion error from type TEXT at index 3: unknown ProjectKind "
              "value 'Mine'");
}

}  // namespace
}  // namespace vorlaquin::storage
