#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "vorlaquin/ai/discovery.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;
using S = AiInstallSource;

class DiscoveryTest : public ::testing::Test {
  protected:
    fs::path program(const fs::path& folder, const std::string& name = "claude",
                     fs::perms mode = fs::perms(0755)) {
        fs::create_directories(folder);
        const fs::path path = folder / name;
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, mode);
        return path;
    }
    DiscoveryContext context(std::string search_path) {
        return DiscoveryContext{std::move(search_path), home_.string(), root_.string()};
    }
    std::vector<std::pair<std::string, S>> found(AiProviderId id, const DiscoveryContext& c) {
        std::vector<std::pair<std::string, S>> out;
        for (const auto& i : find_installations(id, c)) {
            EXPECT_EQ(i.version, std::nullopt);
            out.emplace_back(i.path, i.source);
        }
        return out;
    }

    testkit::TempDir dir_;
    fs::path root_ = dir_ / "root";
    fs::path home_ = dir_ / "home";
};

TEST_F(DiscoveryTest, SearchPathFirstThenCommonAndOwnFolders) {
    const fs::path a = root_ / "a";
    const fs::path b = root_ / "b";
    program(a);
    program(b);
    program(root_ / "opt/homebrew/bin");
    program(home_ / ".local/bin");
    program(home_ / ".claude/local");
    program(root_ / "usr/bin", "claude", fs::perms(0644));  // not executable
    program(root_ / "usr/local/bin", "claude", fs::perms(0744));
    const auto c =
        context(a.string() + "/:" + b.string() + ":" + (root_ / "opt/homebrew/bin").string());
    EXPECT_EQ(found(AiProviderId::claude_code, c),
              (std::vector<std::pair<std::string, S>>{
                  {(a / "claude").string(), S::path},
                  {(b / "claude").string(), S::path},
                  {(root_ / "opt/homebrew/bin/claude").string(), S::path},
                  {(home_ / ".local/bin/claude").string(), S::common_dir},
                  {(root_ / "usr/local/bin/claude").string(), S::common_dir},
                  {(home_ / ".claude/local/claude").string(), S::common_dir},
              }));
}

TEST_F(DiscoveryTest, LinkedCopyIsListedOnceUnderItsFirstPath) {
    const fs::path target = program(home_ / ".claude/local");
    fs::create_directories(root_ / "usr/local/bin");
    fs::create_symlink(target, root_ / "usr/local/bin/claude");
    fs::create_directories(root_ / "broken");
    fs::create_symlink(root_ / "nowhere", root_ / "broken/claude");
    fs::create_directories(root_ / "folder/claude");
    const auto c = context((root_ / "broken").string() + ":" + (root_ / "folder").string() + ":" +
                           (root_ / "usr/local/bin").string());
    EXPECT_EQ(found(AiProviderId::claude_code, c),
              (std::vector<std::pair<std::string, S>>{
                  {(root_ / "usr/local/bin/claude").string(), S::path}}));
}

TEST_F(DiscoveryTest, NodeVersionFoldersInDescendingByteOrder) {
    for (const char* v : {"v18.19.0", "v20.11.1", "v9.11.2"}) {
        program(home_ / ".nvm/versions/node" / v / "bin", "codex");
    }
    program(home_ / ".nvm/versions/node/v20.11.1/lib", "codex");  // not a bin folder
    const fs::path nvm = home_ / ".nvm/versions/node";
    EXPECT_EQ(found(AiProviderId::codex, context("")),
              (std::vector<std::pair<std::string, S>>{
                  {(nvm / "v9.11.2/bin/codex").string(), S::common_dir},
                  {(nvm / "v20.11.1/bin/codex").string(), S::common_dir},
                  {(nvm / "v18.19.0/bin/codex").string(), S::common_dir}}));
}

TEST_F(DiscoveryTest, OwnFoldersWithWildcardsAndDesktopApps) {
    program(home_ / ".local/share/claude/versions/2.0.1");
    program(home_ / ".local/share/claude/versions/2.1.0");
    program(home_ /
            "Library/Application Support/Claude/claude-code/x/1.0/claude.app/Contents/MacOS");
    program(root_ / "Applications/Ollama.app/Contents/Resources", "ollama");
    const fs::path versions = home_ / ".local/share/claude/versions";
    EXPECT_EQ(found(AiProviderId::claude_code, context("")),
              (std::vector<std::pair<std::string, S>>{
                  {(versions / "2.1.0/claude").string(), S::common_dir},
                  {(versions / "2.0.1/claude").string(), S::common_dir},
                  {(home_ / "Library/Application Support/Claude/claude-code/x/1.0/claude.app/"
                            "Contents/MacOS/claude")
                       .string(),
                   S::desktop_app}}));
    EXPECT_EQ(found(AiProviderId::ollama, context("")),
              (std::vector<std::pair<std::string, S>>{
                  {(root_ / "Applications/Ollama.app/Contents/Resources/ollama").string(),
                   S::desktop_app}}));
}

TEST_F(DiscoveryTest, NoHomeNoApiProvidersNoWorkingFolder) {
    program(home_ / ".local/bin", "grok");
    program(home_ / ".grok/bin", "grok");
    program(root_ / "usr/bin", "grok");
    DiscoveryContext without_home = context("");
    without_home.home.reset();
    EXPECT_EQ(found(AiProviderId::grok, without_home),
              (std::vector<std::pair<std::string, S>>{
                  {(root_ / "usr/bin/grok").string(), S::common_dir}}));
    EXPECT_TRUE(find_installations(AiProviderId::anthropic_api, context("/usr/bin")).empty());
    EXPECT_TRUE(find_installations(AiProviderId::openrouter, context("/usr/bin")).empty());

    // A program planted in the working folder is not found through an empty or relative piece.
    const fs::path planted = dir_ / "cwd";
    program(planted, "gemini");
    program(planted / "rel", "gemini");
    const fs::path before = fs::current_path();
    fs::current_path(planted);
    const auto list = find_installations(AiProviderId::gemini, context(":rel:.:"));
    fs::current_path(before);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace vorlaquin::ai
