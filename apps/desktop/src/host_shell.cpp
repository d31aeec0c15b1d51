#include "host_shell.hpp"

namespace vorlaquin::desktop {

Result<void, std::string> HostShell::start_host(UiHostConfig config) {
    host_ = VQ_TRY(UiHost::start(std::move(config)));
    return {};
}

void HostShell::close_host() {
    if (host_) host_->close();
}

void HostShell::focus_main_window() {
    loop_.focus_main_window();
}

Result<void, std::string> HostShell::emit_to_all(std::string_view name,
                                                 std::string_view payload_json) {
    if (host_) host_->emit(name, payload_json);
    return {};
}

void HostShell::show_error_dialog(std::string_view title, std::string_view text) {
    loop_.show_error_dialog(title, text);
}

void HostShell::exit(int status) {
    loop_.exit(status);
}

int HostShell::run(const std::function<void()>& setup, const std::function<void()>& on_exit) {
    return loop_.run(setup, on_exit);
}

std::string launch_line(std::string_view url) {
    return "Open Vorlaquin: " + std::string(url);
}

}  // namespace vorlaquin::desktop
