#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/folders.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class Folders : public ::testing::Test {
  protected:
    Folder add(std::string_view name) {
        return VQ_ASSERT_OK(insert_folder(conn(), name, at_ms(1)));
    }
    std::vector<std::int64_t> positions() {
        std::vector<std::int64_t> out;
        for (const auto& f : VQ_ASSERT_OK(list_folders(conn()))) out.push_back(f.position);
        return out;
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(Folders, InsertTrimsAndSortsLast) {
    const auto first = VQ_ASSERT_OK(insert_folder(conn(), "\u00a0 Games \t", at_ms(7)));
    EXPECT_EQ(first, (Folder{.id = first.id,
                             .name = "Games",
                             .position = 0,
                             .created_at = at_ms(7),
                             .updated_at = at_ms(7)}));
    EXPECT_EQ(VQ_ASSERT_OK(read_folder(conn(), first.id)), first);
    const auto second = add("Tools");
    EXPECT_EQ(second.position, 1);
    // Deleting the last folder frees its position; a gap in the middle is never filled.
    VQ_ASSERT_OK(delete_folder(conn(), second.id));
    EXPECT_EQ(add("Again").position, 1);
    const auto third = add("Third");
    VQ_ASSERT_OK(delete_folder(conn(), VQ_ASSERT_OK(list_folders(conn()))[1].id));
    EXPECT_EQ(positions(), (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(add("Fourth").position, third.position + 1);
}

TEST_F(Folders, BlankNamesAndUnknownIdsAreRefused) {
    const auto f = add("Games");
    const std::string blank = "invalid input: folder name must not be empty";
    EXPECT_EQ(error_text(insert_folder(conn(), " \u3000 ", at_ms(1))), blank);
    EXPECT_EQ(error_text(rename_folder(conn(), f.id, "  ", at_ms(2))), blank);
    EXPECT_EQ(error_text(rename_folder(conn(), 77, "x", at_ms(2))), "folder 77 not found");
    EXPECT_EQ(error_text(delete_folder(conn(), 77)), "folder 77 not found");
    EXPECT_EQ(error_text(read_folder(conn(), 77)), "folder 77 not found");
    const auto too_long = insert_folder(conn(), std::string(201, 'a'), at_ms(1));
    ASSERT_FALSE(too_long);
    EXPECT_TRUE(too_long.error().is_constraint_violation());
    EXPECT_EQ(VQ_ASSERT_OK(list_folders(conn())).size(), 1u);
}

TEST_F(Folders, RenameToTheSameNameStillMovesUpdatedAt) {
    const auto f = add("Games");
    const auto renamed = VQ_ASSERT_OK(rename_folder(conn(), f.id, " Games ", at_ms(9)));
    EXPECT_EQ(renamed.name, "Games");
    EXPECT_EQ(renamed.created_at, at_ms(1));
    EXPECT_EQ(renamed.updated_at, at_ms(9));
}

TEST_F(Folders, DeleteKeepsItsProjectsWithoutAFolder) {
    const auto f = add("Games");
    auto p = new_project_row(Store::apple, ProjectKind::mine, "App", "us");
    p.store_app_id = "1";
    p.folder_id = f.id;
    const auto project = VQ_ASSERT_OK(insert_project(conn(), p, at_ms(1)));
    VQ_ASSERT_OK(delete_folder(conn(), f.id));
    EXPECT_EQ(VQ_ASSERT_OK(read_project(conn(), project.id)).folder_id, std::nullopt);
}

TEST_F(Folders, ListOrdersByPositionThenId) {
    const auto a = add("a");
    const auto b = add("b");
    const auto c = add("c");
    VQ_ASSERT_OK(execute(conn(), "UPDATE folders SET position = 0 WHERE id = ?1", c.id));
    std::vector<std::int64_t> ids;
    for (const auto& f : VQ_ASSERT_OK(list_folders(conn()))) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{a.id, c.id, b.id}));
}

}  // namespace
}  // namespace vorlaquin::storage
