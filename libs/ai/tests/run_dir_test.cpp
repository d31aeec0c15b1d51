#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "vorlaquin/ai/run_dir.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;

unsigned run_dir_mode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string run_dir_read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(RunDir, EachRunGetsAPrivateFolderThatGoesWithItsHandle) {
    testkit::TempDir root;
    fs::path first_path;
    fs::path second_path;
    {
        auto first = make_run_dir(AiProviderId::claude_code, root.path());
        auto second = make_run_dir(AiProviderId::claude_code, root.path());
        ASSERT_TRUE(first && second);
        first_path = first->path();
        second_path = second->path();
        EXPECT_NE(first_path, second_path);
        EXPECT_EQ(first_path.parent_path(), root.path());
        const std::string name = first_path.filename().string();
        ASSERT_EQ(name.size(), std::string("vorlaquin-ai-").size() + 6);
        EXPECT_EQ(name.rfind("vorlaquin-ai-", 0), 0u);
        EXPECT_EQ(run_dir_mode(first_path), 0700u);

        auto file = write_prompt_file(AiProviderId::grok, *first, "prompt.md", "héllo");
        ASSERT_TRUE(file);
        EXPECT_EQ(*file, first_path / "prompt.md");
        EXPECT_EQ(run_dir_mode(*file), 0600u);
        EXPECT_EQ(run_dir_read(*file), "héllo");
        // Never over an existing file (or a link planted in its place).
        auto again = write_prompt_file(AiProviderId::grok, *first, "prompt.md", "other");
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().kind, AiErrorKind::provider_error);
        EXPECT_EQ(again.error().provider, AiProviderId::grok);
        EXPECT_EQ(again.error().detail.rfind("prompt file: ", 0), 0u) << again.error().detail;
        EXPECT_EQ(run_dir_read(*file), "héllo");
    }
    EXPECT_FALSE(fs::exists(first_path));
    EXPECT_FALSE(fs::exists(second_path));
}

TEST(RunDir, AnUnwritableParentIsATempDirError) {
    auto made = make_run_dir(AiProviderId::codex, fs::path("/nonexistent/folder"));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, AiErrorKind::provider_error);
    EXPECT_EQ(made.error().provider, AiProviderId::codex);
    EXPECT_EQ(made.error().detail, "temp dir: No such file or directory");
}

TEST(RunDir, CursorLockdownFileIsExactly71Characters) {
    testkit::TempDir root;
    auto dir = make_run_dir(AiProviderId::cursor, root.path());
    ASSERT_TRUE(dir);
    ASSERT_TRUE(write_cursor_lockdown(*dir));
    const std::string text = run_dir_read(dir->path() / ".cursor" / "cli.json");
    EXPECT_EQ(text,
              R"json({"permissions":{"allow":[],"deny":["Shell(*)","Read(**)","Write(**)"]}})json");
    EXPECT_EQ(text.size(), 71u);
}

TEST(RunDir, CombinedPromptWrapsTheInstructions) {
    EXPECT_EQ(combined_prompt("Be brief.", "Name it."),
              "<instructions>\nBe brief.\n</instructions>\n\nName it.");
}

}  // namespace
}  // namespace vorlaquin::ai
