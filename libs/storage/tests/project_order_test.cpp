#include <gtest/gtest.h>

#include <map>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/project_order.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

using Placement = std::pair<std::optional<std::int64_t>, std::int64_t>;  // folder, position

// Folder A (id 1) holds p1, p2, p3 at positions 0, 1, 2; folder B (id 2) is empty; p4 and p5 sit
// outside any folder.
struct Arranged {
    Arranged() {
        EXPECT_TRUE(conn().execute_batch(
            "INSERT INTO folders (id, name, created_at, updated_at) VALUES (1, 'A', 0, 0), "
            "(2, 'B', 0, 0)"));
        for (int i = 1; i <= 5; ++i) {
            auto p = new_project_row(Store::apple, ProjectKind::mine, "P", "us");
            p.store_app_id = std::to_string(i);
            if (i <= 3) p.folder_id = 1;
            id[i] = VQ_ASSERT_OK(insert_project(conn(), p, at_ms(1))).id;
        }
    }
    std::map<int, Placement> placements() {
        std::map<int, Placement> out;
        for (const auto& p : VQ_ASSERT_OK(list_projects(conn()))) {
            for (const auto& [n, pid] : id) {
                if (pid == p.id) out[n] = {p.folder_id, p.position};
            }
        }
        return out;
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
    std::map<int, std::int64_t> id;
};

struct MoveCase {
    const char* name;
    int project;
    std::optional<std::int64_t> folder;
    std::optional<int> before;          // a project number
    std::map<int, Placement> expected;  // only the projects that matter
};

TEST(ProjectOrder, MovesPlaceAndRenumberTheTargetFolderOnly) {
    const MoveCase cases[] = {
        {"before the first", 3, 1, 1, {{3, {1, 0}}, {1, {1, 1}}, {2, {1, 2}}}},
        {"within, no before", 1, 1, std::nullopt, {{2, {1, 0}}, {3, {1, 1}}, {1, {1, 2}}}},
        {"into empty folder", 2, 2, std::nullopt, {{2, {2, 0}}, {1, {1, 0}}, {3, {1, 2}}}},
        {"out, before in a folder",
         1,
         std::nullopt,
         2,
         {{4, {std::nullopt, 0}}, {5, {std::nullopt, 1}}, {1, {std::nullopt, 2}}}},
        {"before itself", 1, 1, 1, {{2, {1, 0}}, {3, {1, 1}}, {1, {1, 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Arranged a;
        const std::optional<std::int64_t> before =
            c.before ? std::optional<std::int64_t>(a.id[*c.before]) : std::nullopt;
        const auto moved =
            VQ_ASSERT_OK(move_project_row(a.conn(), a.id[c.project], c.folder, before, at_ms(50)));
        EXPECT_EQ(moved.folder_id, c.folder);
        EXPECT_EQ(moved.updated_at, at_ms(50));
        const auto got = a.placements();
        for (const auto& [n, where] : c.expected) EXPECT_EQ(got.at(n), where) << "p" << n;
        for (const auto& p : VQ_ASSERT_OK(list_projects(a.conn()))) {
            if (p.id != moved.id) EXPECT_EQ(p.updated_at, at_ms(1));
        }
    }
}

TEST(ProjectOrder, TiedPositionsAreRenumberedByPositionThenId) {
    Arranged a;
    VQ_ASSERT_OK(execute(a.conn(), "UPDATE projects SET position = 0 WHERE id IN (?1, ?2)", a.id[1],
                         a.id[2]));
    VQ_ASSERT_OK(execute(a.conn(), "UPDATE projects SET position = 5 WHERE id = ?1", a.id[3]));
    VQ_ASSERT_OK(move_project_row(a.conn(), a.id[4], 1, std::nullopt, at_ms(2)));
    const auto got = a.placements();
    EXPECT_EQ(got.at(1), (Placement{1, 0}));
    EXPECT_EQ(got.at(2), (Placement{1, 1}));
    EXPECT_EQ(got.at(3), (Placement{1, 2}));
    EXPECT_EQ(got.at(4), (Placement{1, 3}));
}

TEST(ProjectOrder, FailedMovesChangeNothing) {
    Arranged a;
    const auto before = a.placements();
    EXPECT_EQ(error_text(move_project_row(a.conn(), 999, 1, std::nullopt, at_ms(2))),
              "project 999 not found");
    const auto missing_folder = move_project_row(a.conn(), a.id[4], 42, a.id[1], at_ms(2));
    ASSERT_FALSE(missing_folder);
    EXPECT_TRUE(missing_folder.error().is_constraint_violation());
    EXPECT_FALSE(a.conn().in_transaction());
    EXPECT_EQ(a.placements(), before);
}

}  // namespace
}  // namespace vorlaquin::storage
