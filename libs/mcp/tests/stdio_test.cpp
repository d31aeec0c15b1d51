#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "vorlaquin/mcp/stdio_server.hpp"

namespace vorlaquin::mcp {
namespace {

struct StdioRun {
    Result<void, std::string> outcome;
    std::string output;
};

StdioRun stdio_serve(const std::string& input) {
    BridgeConfig config;
    config.endpoint = "/nonexistent-vorlaquin-test/mcp.sock";
    config.token_path = "/nonexistent-vorlaquin-test/mcp.token";
    config.auto_launch = false;
    AppBridge bridge(config);
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    std::thread feeder([&] {
        (void)!::write(in[1], input.data(), input.size());
        ::close(in[1]);
    });
    std::string output;
    std::thread drain([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
    });
    auto outcome = run_stdio_server(bridge, in[0], out[1]);
    ::close(out[1]);
    feeder.join();
    drain.join();
    ::close(in[0]);
    ::close(out[0]);
    return {std::move(outcome), std::move(output)};
}

TEST(StdioServer, AnswersEveryLineIncludingAFinalOneWithoutNewline) {
    auto run = stdio_serve("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\r\n \t \n\n{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}");
    ASSERT_TRUE(run.outcome);
    EXPECT_NE(run.output.find("{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"), std::string::npos);
    EXPECT_NE(run.output.find("{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n"), std::string::npos);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 2);
}

TEST(StdioServer, InvalidUtf8EndsTheServerWithAnError) {
    auto run = stdio_serve("{\"a\":\"\xff\"}\n");
    ASSERT_FALSE(run.outcome);
    EXPECT_EQ(run.outcome.error(), "stream did not contain valid UTF-8");
}

TEST(StdioServer, AClosedOutputIsReportedWhenInputEnds) {
    BridgeConfig config;
    config.auto_launch = false;
    AppBridge bridge(config);
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ::close(out[0]);
    const std::string line = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
    ASSERT_EQ(::write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(in[1]);
    auto old = std::signal(SIGPIPE, SIG_IGN);
    auto outcome = run_stdio_server(bridge, in[0], out[1]);
    std::signal(SIGPIPE, old);
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_FALSE(outcome);
}

}  // namespace
}  // namespace vorlaquin::mcp
