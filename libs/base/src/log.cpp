#include "vorlaquin/base/log.hpp"

#include <mutex>

#include "vorlaquin/base/log_fields.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace vorlaquin {

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::trace: return "trace";
        case LogLevel::debug: return "debug";
        case LogLevel::info: return "info";
        case LogLevel::warn: return "warn";
        case LogLevel::error: return "error";
    }
    return "info";
}

std::string log_line_text(const LogEvent& event) {
    std::string line = event.target;
    line += ": ";
    line += event.message;
    for (const auto& [key, value] : event.fields) {
        line += ' ';
        line += key;
        line += '=';
        line += value;
    }
    return line;
}

const std::string* LogEvent::field(std::string_view key) const {
    for (const auto& [k, v] : fields) {
        if (k == key) return &v;
    }
    return nullptr;
}

namespace {

spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
        case LogLevel::trace: return spdlog::level::trace;
        case LogLevel::debug: return spdlog::level::debug;
        case LogLevel::info: return spdlog::level::info;
        case LogLevel::warn: return spdlog::level::warn;
        case LogLevel::error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Writes "target: message key=value ..." through an spdlog stderr logger at info and above.
class StderrSink final : public LogSink {
public:
    StderrSink() : logger_(spdlog::stderr_color_mt("vorlaquin")) {
        logger_->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %^%l%$ %v", spdlog::pattern_time_type::utc);
        logger_->set_level(spdlog::level::trace);
    }
    bool enabled(LogLevel level, std::string_view) const override { return level >= LogLevel::info; }
    void write(const LogEvent& e) override {
        logger_->log(to_spdlog(e.level), log_line_text(e));
    }

private:
    std::shared_ptr<spdlog::logger> logger_;
};

std::mutex sink_mutex;
std::shared_ptr<LogSink>& current_sink() {
    static std::shared_ptr<LogSink> sink;
    return sink;
}

std::shared_ptr<LogSink> default_sink() {
    static std::shared_ptr<LogSink> sink = std::make_shared<StderrSink>();
    return sink;
}

std::shared_ptr<LogSink> sink_snapshot() {
    std::lock_guard lock(sink_mutex);
    auto& s = current_sink();
    if (!s) s = default_sink();
    return s;
}

}  // namespace

void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<LogField> fields) {
    auto sink = sink_snapshot();
    if (!sink->enabled(level, target)) return;
    LogEvent event{level, std::string(target), std::string(message), {}};
    event.fields.reserve(fields.size());
    for (const auto& f : fields) event.fields.emplace_back(std::string(f.key), f.value);
    sink->write(event);
}

bool log_enabled(LogLevel level, std::string_view target) {
    return sink_snapshot()->enabled(level, target);
}

void log_event_fields(LogLevel level, std::string_view target, std::string_view message,
                      std::vector<std::pair<std::string, std::string>> fields) {
    auto sink = sink_snapshot();
    if (!sink->enabled(level, target)) return;
    sink->write(LogEvent{level, std::string(target), std::string(message), std::move(fields)});
}

std::shared_ptr<LogSink> set_log_sink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(sink_mutex);
    auto previous = current_sink();
    current_sink() = std::move(sink);
    return previous;
}

}  // namespace vorlaquin
