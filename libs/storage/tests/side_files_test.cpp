#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/new_project.hpp"
#include "vorlaquin/storage/settings.hpp"
#include "vorlaquin/storage/side_files.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::storage {
namespace {

namespace fs = std::filesystem;
using testing::error_text;

fs::perms mode_of(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

void make_file(const fs::path& path, fs::perms mode) {
    std::ofstream(path) << "x";
    fs::permissions(path, mode);
}

TEST(SideFiles, ExistingSideFilesBecomeOwnerOnly) {
    testkit::TempDir dir;
    make_file(dir / "vorlaquin.db", fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::others_read);
    make_file(dir / "vorlaquin.db-wal", fs::perms::all);
    make_file(dir / "vorlaquin.db-shm", fs::perms::owner_read | fs::perms::group_all);
    ASSERT_TRUE(restrict_database_side_files(dir / "vorlaquin.db"));
    const auto owner_only = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(mode_of(dir / "vorlaquin.db-wal"), owner_only);
    EXPECT_EQ(mode_of(dir / "vorlaquin.db-shm"), owner_only);
    // The database file itself is not this function's business.
    EXPECT_EQ(mode_of(dir / "vorlaquin.db") & fs::perms::others_read, fs::perms::others_read);
}

TEST(SideFiles, MissingOrUnreachableSideFilesAreSkipped) {
    testkit::TempDir dir;
    make_file(dir / "vorlaquin.db-shm", fs::perms::all);
    ASSERT_TRUE(restrict_database_side_files(dir / "vorlaquin.db"));
    EXPECT_FALSE(fs::exists(dir / "vorlaquin.db-wal"));
    EXPECT_EQ(mode_of(dir / "vorlaquin.db-shm"), fs::perms::owner_read | fs::perms::owner_write);
    // A path through a plain file has no readable metadata: nothing to restrict.
    make_file(dir / "plain", fs::perms::owner_all);
    EXPECT_TRUE(restrict_database_side_files(dir / "plain" / "vorlaquin.db"));
}

TEST(SmallHelpers, SettingKeysAndNewProjectRecords) {
    EXPECT_EQ(VQ_ASSERT_OK(trimmed_setting_key("\tchecks.auto_hour ")), "checks.auto_hour");
    EXPECT_EQ(error_text(trimmed_setting_key("   ")),
              "invalid input: setting key must not be empty");

    auto idea = new_project_row(Store::google, ProjectKind::brainstorm, "Idea", "us");
    idea.store_app_id = "old";
    const auto app = with_store_app_id(idea, "com.example.app");
    EXPECT_EQ(app.store_app_id, "com.example.app");
    EXPECT_EQ(app.name, "Idea");
    EXPECT_EQ(app.store, Store::google);
    EXPECT_EQ(app.kind, ProjectKind::brainstorm);
}

}  // namespace
}  // namespace vorlaquin::storage
