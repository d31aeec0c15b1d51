#include "logging.hpp"

#include <cstdlib>
#include <utility>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace {

struct LevelWord {
    std::string_view word;
    std::optional<LogLevel> level;  // none: off
};

constexpr LevelWord level_words[] = {
    {"trace", LogLevel::trace}, {"debug", LogLevel::debug}, {"info", LogLevel::info},
    {"warn", LogLevel::warn},   {"error", LogLevel::error}, {"off", std::nullopt},
};

// The level word, compared without ASCII case; nothing when it is not one.
std::optional<std::optional<LogLevel>> parse_level(std::string_view word) {
    for (const auto& entry : level_words) {
        if (iequals_ascii(word, entry.word)) return entry.level;
    }
    return std::nullopt;
}

bool valid_target(std::string_view target) {
    if (target.empty()) return false;
    for (char c : target) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// `target` names `module` itself or one of its sub-modules.
bool covers(std::string_view module, std::string_view target) {
    if (!target.starts_with(module)) return false;
    return target.size() == module.size() || target.substr(module.size()).starts_with("::");
}

}  // namespace

std::optional<LogFilter> LogFilter::parse(std::string_view text) {
    LogFilter filter;
    while (true) {
        const auto comma = text.find(',');
        const auto item = trim_ascii(text.substr(0, comma));
        if (!item.empty()) {
            Directive directive;
            const auto eq = item.find('=');
            if (eq == std::string_view::npos) {
                auto level = parse_level(item);
                if (!level) return std::nullopt;
                directive.level = *level;
            } else {
                const auto target = trim_ascii(item.substr(0, eq));
                auto level = parse_level(trim_ascii(item.substr(eq + 1)));
                if (!valid_target(target) || !level) return std::nullopt;
                directive.target = std::string(target);
                directive.level = *level;
            }
            filter.directives_.push_back(std::move(directive));
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return filter;
}

LogFilter LogFilter::from_env_value(const char* value) {
    static const LogFilter info = *parse("info");
    if (value == nullptr || !is_valid_utf8(value)) return info;
    auto parsed = parse(value);
    return parsed ? std::move(*parsed) : info;
}

bool LogFilter::enabled(LogLevel level, std::string_view target) const {
    const Directive* best = nullptr;
    std::size_t best_len = 0;
    const Directive* fallback = nullptr;
    for (const auto& d : directives_) {
        if (!d.target) {
            fallback = &d;  // a later bare level replaces an earlier one
        } else if (covers(*d.target, target) && (best == nullptr || d.target->size() >= best_len)) {
            best = &d;
            best_len = d.target->size();
        }
    }
    const Directive* chosen = best != nullptr ? best : fallback;
    if (chosen == nullptr) return level >= LogLevel::error;
    return chosen->level && level >= *chosen->level;
}

std::optional<LogLevel> LogFilter::max_level() const {
    if (directives_.empty()) return LogLevel::error;
    std::optional<LogLevel> most;
    for (const auto& d : directives_) {
        if (d.level && (!most || *d.level < *most)) most = d.level;
    }
    return most;
}

LogBuffer::LogBuffer(std::size_t limit) : limit_(limit) {}

namespace {

std::string lossy_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) append_utf8(out, decode_utf8(bytes, pos));
    return out;
}

std::string_view trim_end_unicode(std::string_view line) {
    // Trims both ends on a view that starts at the first non-blank character, so only the end
    // of `line` is affected and leading white space is kept.
    std::size_t lead = 0;
    while (lead < line.size()) {
        std::size_t pos = lead;
        if (!is_unicode_whitespace(decode_utf8(line, pos))) break;
        lead = pos;
    }
    if (lead == line.size()) return {};
    const auto rest = trim_unicode(line.substr(lead));
    return line.substr(0, lead + rest.size());
}

}  // namespace

std::size_t LogBuffer::write(std::string_view bytes) {
    const std::string text = lossy_utf8(bytes);
    std::lock_guard lock(mutex_);
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto lf = rest.find('\n');
        const auto piece = rest.substr(0, lf);
        const auto line = trim_end_unicode(piece);
        if (!line.empty() && limit_ > 0) {
            if (lines_.size() >= limit_) lines_.pop_front();
            lines_.emplace_back(line);
        }
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    return bytes.size();
}

std::vector<std::string> LogBuffer::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

LogBuffer& process_log_buffer() {
    static auto* buffer = new LogBuffer();  // never destroyed: loggers may run during exit
    return *buffer;
}

LoggingSettings LoggingSettings::from_env() {
    const char* no_colour = std::getenv("NO_COLOR");
    // A value that is not UTF-8 leaves colour on.
    const bool colour_off = no_colour != nullptr && *no_colour != '\0' && is_valid_utf8(no_colour);
    return {LogFilter::from_env_value(std::getenv("VORLAQUIN_LOG")), !colour_off};
}

namespace {

constexpr const char* line_pattern = "%Y-%m-%dT%H:%M:%S.%eZ %^%l%$ %v";

// Hands each formatted line to the LogBuffer.
class BufferSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit BufferSink(LogBuffer& buffer) : buffer_(buffer) {}

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        buffer_.write(std::string_view(formatted.data(), formatted.size()));
    }
    void flush_() override {}

  private:
    LogBuffer& buffer_;
};

spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
        case LogLevel::trace:
            return spdlog::level::trace;
        case LogLevel::debug:
            return spdlog::level::debug;
        case LogLevel::info:
            return spdlog::level::info;
        case LogLevel::warn:
            return spdlog::level::warn;
        case LogLevel::error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

class DesktopSink final : public LogSink {
  public:
    DesktopSink(LoggingSettings settings, LogBuffer& buffer, std::FILE* console)
        : filter_(std::move(settings.filter)) {
        using Console = spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>;
        auto mode = settings.colour ? spdlog::color_mode::always : spdlog::color_mode::never;
        auto console_sink = std::make_shared<Console>(console != nullptr ? console : stdout, mode);
        auto buffer_sink = std::make_shared<BufferSink>(buffer);
        logger_ = std::make_shared<spdlog::logger>(
            "vorlaquin", spdlog::sinks_init_list{console_sink, buffer_sink});
        logger_->set_pattern(line_pattern, spdlog::pattern_time_type::utc);
        const auto max = filter_.max_level();
        logger_->set_level(max ? to_spdlog(*max) : spdlog::level::off);
        logger_->flush_on(spdlog::level::trace);
    }

    bool enabled(LogLevel level, std::string_view target) const override {
        return filter_.enabled(level, target);
    }

    void write(const LogEvent& e) override {
        logger_->log(to_spdlog(e.level), log_line_text(e));
    }

    const std::shared_ptr<spdlog::logger>& logger() const { return logger_; }

  private:
    LogFilter filter_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace

std::shared_ptr<LogSink> make_desktop_log_sink(LoggingSettings settings, LogBuffer& buffer,
                                               std::FILE* console) {
    return std::make_shared<DesktopSink>(std::move(settings), buffer, console);
}

void init_logging() {
    auto sink =
        std::make_shared<DesktopSink>(LoggingSettings::from_env(), process_log_buffer(), nullptr);
    // Libraries that log through spdlog directly reach the same outputs, up to the filter's most
    // verbose level.
    spdlog::set_default_logger(sink->logger());
    set_log_sink(sink);
}

}  // namespace vorlaquin::desktop
