#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "vorlaquin/testkit/paths.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::mcp {
namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs vorlaquin-mcp with exactly the given environment, feeding `input` on standard input.
ProgramRun program_run(std::vector<std::string> args, std::vector<std::string> env, const std::string& input) {
    const auto program = testkit::build_path("apps/desktop/vorlaquin-mcp").string();
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    args.insert(args.begin(), program);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    std::thread feeder([&] {
        (void)!::write(in[1], input.data(), input.size());
        ::close(in[1]);
    });
    ProgramRun run;
    auto drain = [](int fd, std::string& into) {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) into.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
    };
    std::thread err_reader(drain, err[0], std::ref(run.err));
    drain(out[0], run.out);
    err_reader.join();
    feeder.join();
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ProgramEntry, VersionAndHelp) {
    auto version = program_run({"--version"}, {}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vorlaquin-mcp 0.10.0\n");
    auto help = program_run({"-V", "--help"}, {}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, "");
    EXPECT_EQ(help.err.size(), 527u);
}

TEST(ProgramEntry, NoDataFolderExitsWithTwoBeforeReadingInput) {
    auto run = program_run({}, {}, "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vorlaquin-mcp: cannot locate the Vorlaquin data folder; set VORLAQUIN_DATA_DIR\n");
}

TEST(ProgramEntry, AnswersPingEndingInCrLfAndExitsAtEndOfInput) {
    testkit::TempDir dir;
    auto run = program_run({"--serve"}, {"VORLAQUIN_DATA_DIR=" + dir.path().string()},
                           "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
    EXPECT_EQ(run.err, "");
    auto empty = program_run({}, {"VORLAQUIN_DATA_DIR=" + dir.path().string()}, "");
    EXPECT_EQ(empty.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "mcp.sock"));
}

TEST(ProgramEntry, InvalidInputEndsWithStatusOne) {
    testkit::TempDir dir;
    auto run = program_run({}, {"VORLAQUIN_DATA_DIR=" + dir.path().string()}, "\xff\xfe\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("vorlaquin-mcp: stdio error: ", 0), 0u);
}

}  // namespace
}  // namespace vorlaquin::mcp
