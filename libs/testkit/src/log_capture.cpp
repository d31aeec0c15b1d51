#include "vorlaquin/testkit/log_capture.hpp"

#include <mutex>

namespace vorlaquin::testkit {

class LogCapture::Sink final : public LogSink {
public:
    bool enabled(LogLevel, std::string_view) const override { return true; }
    void write(const LogEvent& event) override {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    mutable std::mutex mutex;
    std::vector<LogEvent> events;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { previous_ = set_log_sink(sink_); }

LogCapture::~LogCapture() { set_log_sink(previous_); }

std::vector<LogEvent> LogCapture::events() const {
    std::lock_guard lock(sink_->mutex);
    return sink_->events;
}

std::vector<LogEvent> LogCapture::with_message(std::string_view message) const {
    std::vector<LogEvent> out;
    for (auto& e : events()) {
        if (e.message == message) out.push_back(e);
    }
    return out;
}

}  // namespace vorlaquin::testkit
