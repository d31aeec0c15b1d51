// The window shell: what the program needs of the platform's window and event loop. Its services
// are bringing the main window forward, emitting an event to every open page, message dialogs and
// ending the loop with a status. The loopback UI host with its page implements it with a window;
// the headless shell implements it without one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::desktop {

class WindowShell {
  public:
    virtual ~WindowShell() = default;

    // Un-minimises, shows and focuses the window labelled "main"; nothing when there is none.
    // Any thread.
    virtual void focus_main_window() = 0;

    // Delivers `payload_json` under the event name `name` to every open page; the error text on
    // failure. Any thread.
    virtual Result<void, std::string> emit_to_all(std::string_view name,
                                                  std::string_view payload_json) = 0;

    // An error-level message dialog with one OK button; returns once it is dismissed. Main thread.
    virtual void show_error_dialog(std::string_view title, std::string_view text) = 0;

    // Asks the event loop to end with `status`. Any thread; the first request wins.
    virtual void exit(int status) = 0;

    // Runs the event loop on the calling (main) thread: `setup` once when the loop is ready, then
    // events until the loop ends; `on_exit` is the loop's final event. Gives the exit status.
    virtual int run(const std::function<void()>& setup, const std::function<void()>& on_exit) = 0;
};

}  // namespace vorlaquin::desktop
