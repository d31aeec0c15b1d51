// The window shell without a window: the program serves its back end and local sockets until
// SIGINT or SIGTERM (exit status 0) or an exit request. Dialogs are written to standard error;
// events have no page to reach and are dropped.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

#include "window_shell.hpp"

namespace vorlaquin::desktop {

class HeadlessShell final : public WindowShell {
  public:
    // Blocks SIGINT and SIGTERM in the calling thread so that the loop can read them; must run on
    // the main thread before any other thread exists (threads inherit the mask). Also ignores
    // SIGPIPE. Idempotent.
    static void block_stop_signals();

    HeadlessShell();
    ~HeadlessShell() override;
    HeadlessShell(const HeadlessShell&) = delete;
    HeadlessShell& operator=(const HeadlessShell&) = delete;

    void focus_main_window() override;
    Result<void, std::string> emit_to_all(std::string_view name,
                                          std::string_view payload_json) override;
    void show_error_dialog(std::string_view title, std::string_view text) override;
    void exit(int status) override;
    int run(const std::function<void()>& setup, const std::function<void()>& on_exit) override;

    // After `run`: waits up to `wait` for another SIGINT or SIGTERM; true when one came.
    bool wait_for_stop_signal(std::chrono::milliseconds wait);

  private:
    int signal_fd_ = -1;
    int wake_fd_ = -1;
    std::mutex mutex_;
    std::optional<int> exit_status_;
};

}  // namespace vorlaquin::desktop
