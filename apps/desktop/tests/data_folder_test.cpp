#include "data_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(ResolveDataDir, FollowsTheVariablesInOrder) {
    struct Case {
        std::map<std::string, std::string, std::less<>> vars;
        const char* expected;
    };
    const Case cases[] = {
        {{{"HOME", "/h"}}, "/h/.local/share/com.vorlaquin.desktop"},
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}}, "/x/com.vorlaquin.desktop"},
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", "relative"}}, "/h/.local/share/com.vorlaquin.desktop"},
        {{{"HOME", "/h"}, {"VORLAQUIN_DATA_DIR", "/d"}}, "/d"},
        {{{"HOME", "/h"}, {"VORLAQUIN_DATA_DIR", "   "}}, "/h/.local/share/com.vorlaquin.desktop"},
        {{{"HOME", "/h"}, {"VORLAQUIN_DATA_DIR", "/d\xff"}},
         "/h/.local/share/com.vorlaquin.desktop"},
        {{{"HOME", "/h"}, {"VORLAQUIN_DATA_DIR", " /d "}}, " /d "},
    };
    for (const auto& c : cases) {
        auto dir = resolve_data_dir(Environment::of(c.vars));
        ASSERT_TRUE(dir);
        EXPECT_EQ(dir->string(), c.expected);
    }
}

TEST(ResolveDataDir, NoPlatformFolderIsFatalEvenWithTheVariable) {
    auto dir = resolve_data_dir(Environment::of({{"VORLAQUIN_DATA_DIR", "/d"}}));
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error().kind, StartupError::Kind::NoDataFolder);
    EXPECT_EQ(dir.error().message.rfind("cannot locate the app data folder: ", 0), 0u);
}

TEST(PrepareDataDir, CreatesParentsAndRestrictsTo0700) {
    testkit::TempDir tmp;
    const auto dir = tmp / "a" / "b";
    ASSERT_TRUE(prepare_data_dir(dir));
    EXPECT_EQ(mode_of(dir), 0700u);
    ::chmod(dir.c_str(), 0755);
    ASSERT_TRUE(prepare_data_dir(dir));
    EXPECT_EQ(mode_of(dir), 0700u);
}

TEST(PrepareDataDir, AFolderThatCannotBeCreatedNamesFolderAndReason) {
    testkit::TempDir tmp;
    std::ofstream(tmp / "file") << "x";
    const auto dir = tmp / "file" / "data";
    auto prepared = prepare_data_dir(dir);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().kind, StartupError::Kind::CreateDataFolder);
    EXPECT_EQ(
        prepared.error().message.rfind("cannot create the data folder " + dir.string() + ": ", 0),
        0u)
        << prepared.error().message;
}

TEST(PrepareDatabaseFile, CreatesWith0600AndKeepsExistingContent) {
    testkit::TempDir tmp;
    const auto db = tmp / "vorlaquin.db";
    ASSERT_TRUE(prepare_database_file(db));
    EXPECT_EQ(mode_of(db), 0600u);
    EXPECT_EQ(fs::file_size(db), 0u);
    std::ofstream(db, std::ios::binary) << "content";
    ::chmod(db.c_str(), 0644);
    ASSERT_TRUE(prepare_database_file(db));
    EXPECT_EQ(mode_of(db), 0600u);
    EXPECT_EQ(fs::file_size(db), 7u);
}

TEST(PrepareDatabaseFile, FailureIsAnIoErrorOfTheDatabase) {
    testkit::TempDir tmp;
    fs::create_directory(tmp / "vorlaquin.db");
    auto prepared = prepare_database_file(tmp / "vorlaquin.db");
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().message, "cannot open the database: io error: Is a directory");
}

}  // namespace
}  // namespace vorlaquin::desktop
