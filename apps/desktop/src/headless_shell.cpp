#include "headless_shell.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::desktop {

namespace {

constexpr std::string_view shell_target = "vorlaquin_desktop_lib::shell";

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void HeadlessShell::block_stop_signals() {
    sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

HeadlessShell::HeadlessShell() {
    sigset_t set = stop_signals();
    signal_fd_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
}

HeadlessShell::~HeadlessShell() {
    if (signal_fd_ >= 0) ::close(signal_fd_);
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void HeadlessShell::focus_main_window() {
    log_event(LogLevel::info, shell_target, "no window to show: running without a display");
}

Result<void, std::string> HeadlessShell::emit_to_all(std::string_view, std::string_view) {
    return {};  // no page is open
}

void HeadlessShell::show_error_dialog(std::string_view title, std::string_view text) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

void HeadlessShell::exit(int status) {
    {
        std::lock_guard lock(mutex_);
        if (exit_status_) return;
        exit_status_ = status;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

int HeadlessShell::run(const std::function<void()>& setup, const std::function<void()>& on_exit) {
    setup();
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (exit_status_) break;
        }
        pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            log_event(LogLevel::error, shell_target, "event loop failed",
                      {{"errno", std::to_string(errno)}});
            exit(1);
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            signalfd_siginfo info{};
            if (::read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                log_event(LogLevel::info, shell_target, "stop requested",
                          {{"signal", info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM"}});
                exit(0);
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
        }
    }
    on_exit();
    std::lock_guard lock(mutex_);
    return *exit_status_;
}

bool HeadlessShell::wait_for_stop_signal(std::chrono::milliseconds wait) {
    pollfd fd{signal_fd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
    if (ready <= 0 || (fd.revents & POLLIN) == 0) return false;
    signalfd_siginfo info{};
    if (::read(signal_fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return false;
    log_event(LogLevel::info, shell_target, "stop requested again",
              {{"signal", info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM"}});
    return true;
}

}  // namespace vorlaquin::desktop
