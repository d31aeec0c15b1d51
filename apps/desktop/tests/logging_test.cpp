#include "logging.hpp"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace vorlaquin::desktop {
namespace {

using L = LogLevel;

struct FilterCase {
    const char* env;  // nullptr: unset
    L level;
    const char* target;
    bool passes;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    std::string env = c.env ? c.env : "<unset>";
    for (auto& ch : env) {
        if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    }
    *os << env << " " << log_level_name(c.level) << " " << c.target;
}

class LogFilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LogFilterTable, DecidesLikeTheDirectivesSay) {
    const auto& c = GetParam();
    auto filter = LogFilter::from_env_value(c.env);
    EXPECT_EQ(filter.enabled(c.level, c.target), c.passes)
        << "VORLAQUIN_LOG=" << (c.env ? c.env : "<unset>") << " target=" << c.target;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFilterTable,
    ::testing::Values(
        // Unset: info.
        FilterCase{nullptr, L::info, "storage", true}, FilterCase{nullptr, L::warn, "x", true},
        FilterCase{nullptr, L::error, "x", true}, FilterCase{nullptr, L::debug, "x", false},
        // A target directive covers the module and its sub-modules; a bare level is the default.
        FilterCase{"engine=debug,warn", L::debug, "engine", true},
        FilterCase{"engine=debug,warn", L::debug, "engine::scheduler", true},
        FilterCase{"engine=debug,warn", L::trace, "engine::jobs", false},
        FilterCase{"engine=debug,warn", L::info, "storage", false},
        FilterCase{"engine=debug,warn", L::warn, "storage", true},
        FilterCase{"engine=debug,warn", L::debug, "engineering", false},
        // The more specific target wins.
        FilterCase{"engine=error,engine::jobs=trace", L::trace, "engine::jobs::pump", true},
        FilterCase{"engine=error,engine::jobs=trace", L::warn, "engine::scheduler", false},
        // One invalid item discards everything: info.
        FilterCase{"engine=debug,loud", L::debug, "engine", false},
        FilterCase{"engine=debug,loud", L::info, "engine", true},
        FilterCase{"engine=verbose", L::info, "x", true},
        FilterCase{"=debug", L::debug, "x", false},
        // off, and the empty list, which lets only errors through.
        FilterCase{"off", L::error, "x", false}, FilterCase{"", L::error, "x", true},
        FilterCase{"", L::warn, "x", false},
        // Not UTF-8: info.
        FilterCase{"engine=debug\xff", L::info, "x", true},
        FilterCase{"engine=debug\xff", L::debug, "engine", false}));

TEST(LogBuffer, After401LinesItHoldsTheLast400) {
    LogBuffer buffer;
    for (int i = 1; i <= 401; ++i) buffer.write("event " + std::to_string(i) + "\n");
    auto lines = buffer.lines();
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(lines.front(), "event 2");
    EXPECT_EQ(lines.back(), "event 401");
}

TEST(LogBuffer, SplitsTrimsAndSkipsBlankLines) {
    LogBuffer buffer;
    const std::string piece = "first  \r\n\n   \n  indented\u3000\nlast without lf";
    EXPECT_EQ(buffer.write(piece), piece.size());
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"first", "  indented", "last without lf"}));
}

TEST(LogBuffer, InvalidUtf8BecomesReplacementCharacters) {
    LogBuffer buffer;
    buffer.write("bad \xff byte\n");
    EXPECT_EQ(buffer.lines(), std::vector<std::string>{"bad \uFFFD byte"});
}

std::string read_all(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[512];
    while (auto n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    return out;
}

TEST(DesktopLogSink, LineCarriesLevelTargetMessageAndFields) {
    std::FILE* console = std::tmpfile();
    LogBuffer buffer;
    auto sink = make_desktop_log_sink({LogFilter::from_env_value(nullptr), false}, buffer, console);
    LogEvent event{L::info, "engine::jobs", "requeued interrupted jobs", {{"n", "2"}}};
    ASSERT_TRUE(sink->enabled(event.level, event.target));
    sink->write(event);
    const auto out = read_all(console);
    std::fclose(console);
    EXPECT_NE(out.find("info engine::jobs: requeued interrupted jobs n=2\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    ASSERT_EQ(buffer.lines().size(), 1u);
    EXPECT_EQ(out, buffer.lines().front() + "\n");
}

TEST(DesktopLogSink, ColourReachesTheConsoleButNeverTheBuffer) {
    std::FILE* console = std::tmpfile();
    LogBuffer buffer;
    auto sink = make_desktop_log_sink({LogFilter::from_env_value(nullptr), true}, buffer, console);
    sink->write({L::warn, "vorlaquin_desktop_lib", "careful", {}});
    const auto out = read_all(console);
    std::fclose(console);
    EXPECT_NE(out.find('\x1b'), std::string::npos) << out;
    ASSERT_EQ(buffer.lines().size(), 1u);
    EXPECT_EQ(buffer.lines().front().find('\x1b'), std::string::npos);
}

TEST(DesktopLogSink, MultiLineMessageBecomesTwoBufferLines) {
    std::FILE* console = std::tmpfile();
    LogBuffer buffer;
    auto sink = make_desktop_log_sink({LogFilter::from_env_value(nullptr), false}, buffer, console);
    sink->write({L::error, "t", "one\ntwo", {}});
    std::fclose(console);
    auto lines = buffer.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "two");
}

}  // namespace
}  // namespace vorlaquin::desktop
