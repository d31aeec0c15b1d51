#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vorlaquin/ai/cli_core.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;
using P = AiProviderId;

// A program that prints `version` for --version and counts its starts in "<path>.starts".
fs::path cli_steps_program(const fs::path& folder, const std::string& version,
                           const std::string& name = "codex") {
    fs::create_directories(folder);
    const fs::path path = folder / name;
    std::ofstream(path) << "#!/bin/sh\necho x >> '" << path.string() << ".starts'\n"
                        << "if [ \"$1\" = --version ]; then echo '" << version << "'; fi\n"
                        << "if [ \"$1\" = --help ]; then echo 'usage: " << name << "'; fi\n";
    fs::permissions(path, fs::perms(0755));
    return path;
}

std::size_t cli_steps_starts(const fs::path& program) {
    std::ifstream in(program.string() + ".starts");
    std::size_t n = 0;
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
}

CliProviderCore cli_steps_core(const std::string& search_path,
                               std::optional<std::string> configured = std::nullopt) {
    CliProviderSettings settings;
    settings.program_path = std::move(configured);
    return CliProviderCore(P::codex, std::move(settings),
                           DiscoveryContext{search_path, std::nullopt, "/nonexistent"},
                           {{"PATH", "/usr/bin:/bin"}}, system_process_runner());
}

TEST(CompareVersions, NumbersPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"2.1.10", "2.1.9", 1}, {"2.1", "2.1.0", -1},      {"2.0.0-beta", "2.0.0", 0},
        {"2.x.1", "2.0.1", 0},  {"1.0.0+b7", "1.0.1", -1}, {"10.0.0", "9.9.9", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compare_versions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(ListCliInstallations, NewestFirstRememberedAndTheConfiguredOneShownFirst) {
    testkit::TempDir dir;
    const fs::path old_copy = cli_steps_program(dir / "a", "codex-cli 0.9.1");
    const fs::path newest = cli_steps_program(dir / "b", "codex-cli 0.10.0");
    const fs::path unversioned = cli_steps_program(dir / "c", "no version here");
    const std::string search =
        (dir / "c").string() + ":" + (dir / "a").string() + ":" + (dir / "b").string();

    auto core = cli_steps_core(search);
    const auto listed = list_cli_installations(core);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].path, newest.string());
    EXPECT_EQ(listed[0].version, "0.10.0");
    EXPECT_EQ(listed[1].path, old_copy.string());
    EXPECT_EQ(listed[2].path, unversioned.string());
    EXPECT_EQ(listed[2].version, std::nullopt);
    EXPECT_EQ(core.cached_installation(), newest.string());

    // A configured copy goes first in the list; runs without it still use the newest.
    auto configured = cli_steps_core(search, (dir / "a").string() + "//codex/");
    const auto shown = list_cli_installations(configured);
    EXPECT_EQ(shown[0].path, old_copy.string());
    EXPECT_EQ(shown[1].path, newest.string());
    EXPECT_EQ(configured.cached_installation(), newest.string());

    // A remembered program that went away is skipped for discovery's first copy.
    fs::remove(newest);
    const std::size_t before = cli_steps_starts(unversioned);
    ASSERT_TRUE(run_cli_program(core, CliRun{{"--help"}}, {}));
    EXPECT_EQ(cli_steps_starts(unversioned), before + 1);
    EXPECT_EQ(core.cached_installation(), newest.string());
}

TEST(ProbeCliCached, RemembersNonEmptyOutputsOnly) {
    testkit::TempDir dir;
    const fs::path program = cli_steps_program(dir / "bin", "1.2.3");
    auto core = cli_steps_core((dir / "bin").string());
    EXPECT_EQ(probe_cli_cached(core, {"--version"}), "1.2.3\n\n");
    EXPECT_EQ(probe_cli_cached(core, {"--version"}), "1.2.3\n\n");
    EXPECT_EQ(cli_steps_starts(program), 1u);
    // A blank output is probed again next time.
    EXPECT_EQ(probe_cli_cached(core, {"--other"}), "\n");
    EXPECT_EQ(probe_cli_cached(core, {"--other"}), "\n");
    EXPECT_EQ(cli_steps_starts(program), 3u);
    // A program that cannot be found gives an empty text.
    auto missing = cli_steps_core((dir / "none").string());
    EXPECT_EQ(probe_cli_cached(missing, {"--version"}), "");
}

TEST(CachedAccountStatus, ReadsOnceUntilForgotten) {
    auto core = cli_steps_core("");
    int reads = 0;
    const AccountRead read = [&]() -> Result<CliAccountStatus, AiError> {
        ++reads;
        if (reads == 1) return unexpected(AiError{"slow", false, AiErrorKind::timeout, P::codex});
        return CliAccountStatus{true, false, std::nullopt, "acct " + std::to_string(reads)};
    };
    EXPECT_FALSE(cached_account_status(core, read));
    EXPECT_EQ(cached_account_status(core, read)->label, "acct 2");
    EXPECT_EQ(cached_account_status(core, read)->label, "acct 2");
    forget_account_status(core);
    EXPECT_EQ(cached_account_status(core, read)->label, "acct 3");
    EXPECT_EQ(reads, 3);
}

}  // namespace
}  // namespace vorlaquin::ai
