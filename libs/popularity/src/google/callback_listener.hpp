// The loopback listener that receives the browser's return from Google's consent page. Private to
// the sign-in; Boost.Asio stays inside its .cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::popularity::detail {

// What one request to the listener was.
struct CallbackRequest {
    enum class Kind { NotCallback, Code, Error };
    Kind kind = Kind::NotCallback;
    std::string value;  // the code, or the error text
};

// Classifies a request read from the browser (the bytes as received).
CallbackRequest classify_callback_request(std::string_view request, std::string_view state);

struct CallbackOutcome {
    enum class Kind { Code, Error, TimedOut, AcceptFailed };
    Kind kind = Kind::TimedOut;
    std::string value;  // the code, the error text, or the system's text of an accept failure
};

class CallbackListener {
  public:
    // Binds 127.0.0.1 on a port the system chooses; the failure is the system's text.
    static Result<std::unique_ptr<CallbackListener>, std::string> bind();
    ~CallbackListener();

    std::uint16_t port() const;
    // Serves connections one after another until a code or an error arrives or `timeout` passes.
    CallbackOutcome wait(std::string_view state, std::chrono::milliseconds timeout);

  private:
    struct Impl;
    explicit CallbackListener(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorlaquin::popularity::detail
