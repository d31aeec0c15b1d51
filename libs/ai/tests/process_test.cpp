#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "vorlaquin/ai/process.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::ai {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Writes a shell script into the test's folder, mode 0755 unless told otherwise.
fs::path script(const testkit::TempDir& dir, const std::string& name, const std::string& body,
                fs::perms mode = fs::perms(0755)) {
    const fs::path path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, mode);
    return path;
}

RunSpec spec_for(const fs::path& program, milliseconds limit = milliseconds{10'000}) {
    RunSpec spec;
    spec.program = program.string();
    spec.env = {{"PATH", "/usr/bin:/bin"}};
    spec.time_limit = limit;
    return spec;
}

// Gone, or a zombie waiting for its parent to reap it: either way it no longer runs.
bool still_running(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(ProcessRunner, ExitCodeAndStandardErrorAreOutputNotErrors) {
    testkit::TempDir dir;
    const auto program = script(dir, "fails", "echo 'went wrong' >&2\nexit 3\n");
    auto out = SystemProcessRunner().run(spec_for(program), {});
    ASSERT_TRUE(out) << out.error().detail;
    EXPECT_EQ(out->exit_code, 3);
    EXPECT_EQ(out->stderr_text, "went wrong\n");
    EXPECT_EQ(out->stdout_text, "");

    auto aborted =
        SystemProcessRunner().run(spec_for(script(dir, "aborts", "kill -ABRT $$\n")), {});
    ASSERT_TRUE(aborted);
    EXPECT_EQ(aborted->exit_code, std::nullopt);
}

TEST(ProcessRunner, TimeLimitKillsTheProgramAndWhatItStarted) {
    testkit::TempDir dir;
    const fs::path pid_file = dir / "helper.pid";
    const auto program =
        script(dir, "hangs", "sleep 600 &\necho $! > '" + pid_file.string() + "'\nwait\n");
    auto out = SystemProcessRunner().run(spec_for(program, milliseconds{300}), {});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(),
              (AiError{"no answer within 0s", false, AiErrorKind::timeout, std::nullopt}));
    const std::string helper = read_file(pid_file);
    ASSERT_FALSE(helper.empty());
    for (int i = 0; i < 200 && still_running(helper); ++i) {
        std::this_thread::sleep_for(milliseconds{10});  // the kernel finishes the kill
    }
    EXPECT_FALSE(still_running(helper)) << "helper " << helper << " survived";
}

TEST(ProcessRunner, CancellationEndsTheRun) {
    testkit::TempDir dir;
    const auto program = script(dir, "waits", "exec sleep 600\n");
    std::stop_source stop;
    stop.request_stop();  // already cancelled: the program starts and the run ends at once
    auto out = SystemProcessRunner().run(spec_for(program), stop.get_token());
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), (AiError{"cancelled", false, AiErrorKind::cancelled, std::nullopt}));

    std::stop_source later;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(milliseconds{100});
        later.request_stop();
    });
    auto cancelled = SystemProcessRunner().run(spec_for(program), later.get_token());
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, AiErrorKind::cancelled);
}

TEST(ProcessRunner, LargeInputIsEchoedWhileItIsWritten) {
    testkit::TempDir dir;
    const auto program = script(dir, "echoes", "exec cat\n");
    RunSpec spec = spec_for(program);
    std::string input(5 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < input.size(); i += 4096) input[i] = '\n';
    spec.stdin_bytes = input;
    auto out = SystemProcessRunner().run(spec, {});
    ASSERT_TRUE(out) << out.error().detail;
    EXPECT_EQ(out->stdout_text.size(), input.size());
    EXPECT_TRUE(out->stdout_text == input);
}

TEST(ProcessRunner, InputEndsAndUnreadInputIsIgnored) {
    testkit::TempDir dir;
    RunSpec empty = spec_for(script(dir, "counts", "wc -c\n"));
    empty.stdin_bytes = "";
    auto counted = SystemProcessRunner().run(empty, {});
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->stdout_text, "0\n");

    RunSpec ignores = spec_for(script(dir, "ignores", "echo done\n"));
    ignores.stdin_bytes = std::string(1024 * 1024, 'y');
    auto out = SystemProcessRunner().run(ignores, {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->stdout_text, "done\n");

    RunSpec null_input = spec_for(script(dir, "reads", "cat\n"));
    auto nothing = SystemProcessRunner().run(null_input, {});
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->stdout_text, "");
}

TEST(ProcessRunner, EnvironmentIsExactlyTheSpec) {
    testkit::TempDir dir;
    ::setenv("VQ_RUNNER_APP_ONLY", "leaked", 1);
    RunSpec spec = spec_for(script(dir, "env", "env | sort\n"));
    spec.env = {{"PATH", "/usr/bin:/bin"}, {"TERM", "dumb"}};
    spec.cwd = dir.path().string();
    auto out = SystemProcessRunner().run(spec, {});
    ::unsetenv("VQ_RUNNER_APP_ONLY");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->stdout_text.find("VQ_RUNNER_APP_ONLY"), std::string::npos);
    EXPECT_NE(out->stdout_text.find("TERM=dumb\n"), std::string::npos);
    EXPECT_NE(out->stdout_text.find("PWD=" + dir.path().string()), std::string::npos);
}

TEST(ProcessRunner, StartFailuresAndInvalidOutput) {
    testkit::TempDir dir;
    const std::string missing = (dir / "no such" / "claude").string();
    auto absent = SystemProcessRunner().run(spec_for(missing), {});
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error(),
              (AiError{missing + " not found", false, AiErrorKind::not_installed, std::nullopt}));

    const auto plain = script(dir, "plain", "echo hi\n", fs::perms(0644));
    auto refused = SystemProcessRunner().run(spec_for(plain), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, AiErrorKind::provider_error);
    EXPECT_EQ(refused.error().detail.rfind("failed to start: ", 0), 0u) << refused.error().detail;

    auto bytes =
        SystemProcessRunner().run(spec_for(script(dir, "bytes", "printf 'a\\377b'\n")), {});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->stdout_text, "a\uFFFDb");
}

}  // namespace
}  // namespace vorlaquin::ai
