#include "vorlaquin/storage/sidecars.hpp"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::storage {
namespace {

unsigned mode_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(RestrictDatabaseSidecars, ExistingSideFilesBecomeOwnerOnly) {
    testkit::TempDir dir;
    const auto db = dir / "vorlaquin.db";
    std::ofstream(dir / "vorlaquin.db-wal") << "w";
    std::ofstream(dir / "vorlaquin.db-shm") << "s";
    ::chmod((dir / "vorlaquin.db-wal").c_str(), 0644);
    ::chmod((dir / "vorlaquin.db-shm").c_str(), 0666);
    ASSERT_TRUE(restrict_database_sidecars(db));
    EXPECT_EQ(mode_of(dir / "vorlaquin.db-wal"), 0600u);
    EXPECT_EQ(mode_of(dir / "vorlaquin.db-shm"), 0600u);
}

TEST(RestrictDatabaseSidecars, MissingSideFilesAreSkipped) {
    testkit::TempDir dir;
    std::ofstream(dir / "vorlaquin.db-shm") << "s";
    ::chmod((dir / "vorlaquin.db-shm").c_str(), 0644);
    ASSERT_TRUE(restrict_database_sidecars(dir / "vorlaquin.db"));
    EXPECT_EQ(mode_of(dir / "vorlaquin.db-shm"), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "vorlaquin.db-wal"));
}

TEST(RestrictDatabaseSidecars, UnreachableFileIsAnIoError) {
    testkit::TempDir dir;
    // A path through a regular file cannot be reached: ENOTDIR, not a missing file.
    std::ofstream(dir / "plain") << "x";
    auto result = restrict_database_sidecars(dir / "plain" / "vorlaquin.db");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<StorageError::Io>());
    EXPECT_EQ(result.error().message().rfind("io error: ", 0), 0u) << result.error().message();
}

}  // namespace
}  // namespace vorlaquin::storage
