// The window shell of this build: the headless event loop (stop signals, exit requests) with the
// loopback UI host serving the page. Without a native window the page opens from the launch URL
// that the start-up prints on standard output; dialogs go to standard error.
#pragma once

#include <memory>
#include <string>

#include "headless_shell.hpp"
#include "ui_host.hpp"

namespace vorlaquin::desktop {

class HostShell final : public WindowShell {
  public:
    // Starts the UI host; the error text when it cannot listen.
    Result<void, std::string> start_host(UiHostConfig config);
    // The running host, or null.
    UiHost* host() { return host_.get(); }
    // Stops serving (see UiHost::close); the host object stays until the shell goes.
    void close_host();

    void focus_main_window() override;
    Result<void, std::string> emit_to_all(std::string_view name,
                                          std::string_view payload_json) override;
    void show_error_dialog(std::string_view title, std::string_view text) override;
    void exit(int status) override;
    int run(const std::function<void()>& setup, const std::function<void()>& on_exit) override;
    // See HeadlessShell::wait_for_stop_signal.
    bool wait_for_stop_signal(std::chrono::milliseconds wait) {
        return loop_.wait_for_stop_signal(wait);
    }

  private:
    HeadlessShell loop_;
    std::unique_ptr<UiHost> host_;
};

// The line that tells the user where the page is: "Open Vorlaquin: <url>".
std::string launch_line(std::string_view url);

}  // namespace vorlaquin::desktop
