// A window shell for tests: records focus requests, emitted events and dialogs.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window_shell.hpp"

namespace vorlaquin::desktop {

class FakeShell final : public WindowShell {
  public:
    void focus_main_window() override {
        std::lock_guard lock(mutex);
        ++focus_requests;
    }
    Result<void, std::string> emit_to_all(std::string_view name,
                                          std::string_view payload) override {
        std::lock_guard lock(mutex);
        if (fail_emits_named == name) return unexpected(std::string("no page"));
        emitted.emplace_back(name, payload);
        return {};
    }
    void show_error_dialog(std::string_view title, std::string_view text) override {
        std::lock_guard lock(mutex);
        dialogs.emplace_back(title, text);
    }
    void exit(int status) override {
        std::lock_guard lock(mutex);
        if (!exit_status) exit_status = status;
    }
    int run(const std::function<void()>& setup, const std::function<void()>& on_exit) override {
        setup();
        on_exit();
        return exit_status.value_or(0);
    }

    std::mutex mutex;
    int focus_requests = 0;
    std::string fail_emits_named;
    std::vector<std::pair<std::string, std::string>> emitted;
    std::vector<std::pair<std::string, std::string>> dialogs;
    std::optional<int> exit_status;
};

}  // namespace vorlaquin::desktop
