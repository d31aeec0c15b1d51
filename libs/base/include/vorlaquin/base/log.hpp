// Structured log events: a level, a target naming the module ("storage::db"), a message and named
// fields. Every library logs through log_event; the program installs the sink (spdlog by default,
// writing to stderr) and tests install a capturing sink to assert on events.
//
// log_event is safe to call from any thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlaquin {

enum class LogLevel { trace, debug, info, warn, error };

std::string_view log_level_name(LogLevel level);

struct LogField {
    std::string_view key;
    std::string value;
};

struct LogEvent {
    LogLevel level;
    std::string target;
    std::string message;
    std::vector<std::pair<std::string, std::string>> fields;

    // The value of a field, or nullptr.
    const std::string* field(std::string_view key) const;
};

// The text of a log line after its time and level: "target: message key=value key=value".
std::string log_line_text(const LogEvent& event);

class LogSink {
public:
    virtual ~LogSink() = default;
    // Whether an event of this level and target would be kept (lets callers skip formatting).
    virtual bool enabled(LogLevel level, std::string_view target) const = 0;
    virtual void write(const LogEvent& event) = 0;
};

void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<LogField> fields = {});

// Installs `sink` (nullptr restores the default stderr sink) and returns the one it replaced.
std::shared_ptr<LogSink> set_log_sink(std::shared_ptr<LogSink> sink);

}  // namespace vorlaquin
