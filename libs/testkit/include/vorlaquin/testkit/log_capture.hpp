// Captures log events for the life of the object, so a test can assert on what was logged.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::testkit {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEvent> events() const;
    // Events whose message equals `message`.
    std::vector<LogEvent> with_message(std::string_view message) const;

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<LogSink> previous_;
};

}  // namespace vorlaquin::testkit
