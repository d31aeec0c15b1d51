// The desktop program's logging pipeline: one level filter read once from VORLAQUIN_LOG, a console
// output on standard output (coloured unless NO_COLOR is set to a non-empty value) and the
// process-wide LogBuffer of the most recent 400 lines, which feedback reports attach as
// diagnostics.
//
// init_logging is called once, first thing in `run`, before anything is logged. The filter and the
// buffer are safe to use from any thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::desktop {

// The level filter in directive syntax: comma-separated items, each a level (trace, debug, info,
// warn, error, off) or `target=level`. A target directive applies to that module and its
// sub-modules (`engine` covers `engine::jobs`); the longest matching target wins, and a bare level
// applies everywhere else. Without any directive only errors pass.
class LogFilter {
  public:
    struct Directive {
        std::optional<std::string> target;  // none: the default level
        std::optional<LogLevel> level;      // none: off
    };

    // Every item must parse (empty items between commas are skipped); otherwise nothing.
    static std::optional<LogFilter> parse(std::string_view text);
    // The filter of a VORLAQUIN_LOG value: unset, not UTF-8 or not parsable gives "info".
    static LogFilter from_env_value(const char* value);

    bool enabled(LogLevel level, std::string_view target) const;
    // The most verbose level any directive lets through (none when everything is off).
    std::optional<LogLevel> max_level() const;

  private:
    std::vector<Directive> directives_;
};

// The most recent log lines, oldest first, at most `limit` of them.
class LogBuffer {
  public:
    static constexpr std::size_t default_limit = 400;

    explicit LogBuffer(std::size_t limit = default_limit);

    // Takes one piece of formatted output: invalid UTF-8 becomes U+FFFD, the text is split at line
    // feeds (a CR before the LF belongs to the separator), trailing white space is cut, blank lines
    // are dropped and the oldest lines make room. Always takes every byte.
    std::size_t write(std::string_view bytes);
    // A copy of the kept lines, oldest first.
    std::vector<std::string> lines() const;

  private:
    std::size_t limit_;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

// The process's buffer, created on first use and never destroyed.
LogBuffer& process_log_buffer();

struct LoggingSettings {
    LogFilter filter;
    bool colour = true;

    // VORLAQUIN_LOG and NO_COLOR, read now.
    static LoggingSettings from_env();
};

// A sink that formats each event as one line ("<UTC time> <level> <target>: <message> k=v ...")
// and writes it to `console` (standard output when null) and, without colour codes, to `buffer`.
std::shared_ptr<LogSink> make_desktop_log_sink(LoggingSettings settings, LogBuffer& buffer,
                                               std::FILE* console = nullptr);

// Installs the desktop sink with the environment's settings as the process-wide log sink and as
// spdlog's default logger.
void init_logging();

}  // namespace vorlaquin::desktop
