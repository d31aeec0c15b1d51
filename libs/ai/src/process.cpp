#include "vorlaquin/ai/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/file_io.hpp"
#include "vorlaquin/base/lossy_text.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

using Clock = std::chrono::steady_clock;

// How often the exit is checked when the kernel offers no process descriptor to wait on.
constexpr int kExitPollMs = 20;
constexpr std::size_t kChunk = 64 * 1024;

AiError run_error(AiErrorKind kind, std::string_view detail) {
    return AiError{redact(detail, kDetailChars), false, kind, std::nullopt};
}

std::string os_error(int code) {
    return std::strerror(code);
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Result<Pipe, int> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return unexpected(errno);
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The started program: killed with its whole process group and reaped unless it was reaped
// already, whatever way the run ends.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (!reaped_) kill_and_reap();
    }
    pid_t pid() const { return pid_; }
    void kill_and_reap() {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    // True once the program has ended; its status goes to `status`.
    bool try_reap(int& status) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) reaped_ = true;
        return reaped_;
    }

  private:
    pid_t pid_;
    bool reaped_ = false;
};

// SIGPIPE is blocked on the running thread while the run writes to the program's input, so a
// program that exits without reading cannot end the app; a pending one is taken back afterwards.
class SigpipeBlock {
  public:
    SigpipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeBlock() {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

  private:
    sigset_t pipe_;
    sigset_t old_;
};

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

int open_process_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

struct SpawnParts {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnParts() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnParts() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

Result<RunOutput, AiError> SystemProcessRunner::run(const RunSpec& spec,
                                                    std::stop_token cancel) const {
    auto io_error = [](int code) {
        return run_error(AiErrorKind::provider_error, "process I/O error: " + os_error(code));
    };
    auto out_pipe = make_pipe();
    auto err_pipe = make_pipe();
    if (!out_pipe) return unexpected(io_error(out_pipe.error()));
    if (!err_pipe) return unexpected(io_error(err_pipe.error()));
    std::optional<Pipe> in_pipe;
    if (spec.stdin_bytes) {
        auto p = make_pipe();
        if (!p) return unexpected(io_error(p.error()));
        in_pipe = std::move(*p);
    }
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return unexpected(io_error(errno));

    SpawnParts parts;
    if (in_pipe) {
        posix_spawn_file_actions_adddup2(&parts.actions, in_pipe->read.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&parts.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&parts.actions, out_pipe->write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&parts.actions, err_pipe->write.get(), STDERR_FILENO);
    if (spec.cwd) posix_spawn_file_actions_addchdir_np(&parts.actions, spec.cwd->c_str());
    // Its own process group, an empty signal mask and default signal handling, whatever the
    // app's thread has blocked or ignored.
    sigset_t empty;
    sigset_t defaults;
    sigemptyset(&empty);
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setpgroup(&parts.attr, 0);
    posix_spawnattr_setsigmask(&parts.attr, &empty);
    posix_spawnattr_setsigdefault(&parts.attr, &defaults);
    posix_spawnattr_setflags(
        &parts.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> env_texts;
    env_texts.reserve(spec.env.size());
    for (const auto& [name, value] : spec.env) env_texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : env_texts) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = spec.program;
    std::vector<std::string> arg_texts = spec.args;
    std::vector<char*> argv{program.data()};
    for (auto& arg : arg_texts) argv.push_back(arg.data());
    argv.push_back(nullptr);

    SigpipeBlock sigpipe_block;
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, spec.program.c_str(), &parts.actions, &parts.attr,
                                      argv.data(), envp.data());
    if (spawned != 0) {
        if (spawned == ENOENT && !file_exists(spec.program)) {
            return unexpected(run_error(AiErrorKind::not_installed, spec.program + " not found"));
        }
        return unexpected(
            run_error(AiErrorKind::provider_error, "failed to start: " + os_error(spawned)));
    }
    const auto started = Clock::now();
    Child child(pid);
    out_pipe->write.reset();
    err_pipe->write.reset();
    if (in_pipe) {
        in_pipe->read.reset();
        ::fcntl(in_pipe->write.get(), F_SETFL, O_NONBLOCK);
    }
    UniqueFd exit_fd(open_process_descriptor(pid));

    const std::stop_callback on_cancel(cancel, [fd = wake.get()] {
        const std::uint64_t one = 1;
        (void)::write(fd, &one, sizeof one);
    });

    std::string out_bytes;
    std::string err_bytes;
    std::string_view pending = spec.stdin_bytes ? std::string_view(*spec.stdin_bytes) : "";
    UniqueFd stdin_fd = in_pipe ? std::move(in_pipe->write) : UniqueFd();
    if (stdin_fd && pending.empty()) stdin_fd.reset();
    UniqueFd out_fd = std::move(out_pipe->read);
    UniqueFd err_fd = std::move(err_pipe->read);
    const auto deadline = started + spec.time_limit;
    int status = 0;
    bool exited = false;
    std::array<char, kChunk> buffer{};

    while (true) {
        if (cancel.stop_requested()) {
            child.kill_and_reap();
            return unexpected(run_error(AiErrorKind::cancelled, "cancelled"));
        }
        if (!exited) exited = child.try_reap(status);
        if (exited && !out_fd && !err_fd) break;
        const auto now = Clock::now();
        if (now >= deadline) {
            child.kill_and_reap();
            const auto whole =
                std::chrono::duration_cast<std::chrono::seconds>(spec.time_limit).count();
            return unexpected(
                run_error(AiErrorKind::timeout, "no answer within " + std::to_string(whole) + "s"));
        }

        std::array<pollfd, 5> fds{};
        nfds_t count = 0;
        auto watch = [&](const UniqueFd& fd, short events) {
            if (fd) fds[count++] = pollfd{fd.get(), events, 0};
        };
        watch(wake, POLLIN);
        watch(out_fd, POLLIN);
        watch(err_fd, POLLIN);
        watch(stdin_fd, POLLOUT);
        if (!exited && exit_fd) watch(exit_fd, POLLIN);
        auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        if (!exited && !exit_fd) wait_ms = std::min<long long>(wait_ms, kExitPollMs);
        if (exited) wait_ms = std::min<long long>(wait_ms, kExitPollMs);
        const int ready = ::poll(fds.data(), count, static_cast<int>(wait_ms));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return unexpected(io_error(errno));
        }
        for (nfds_t i = 0; i < count; ++i) {
            const pollfd& p = fds[i];
            if (p.revents == 0) continue;
            if (p.fd == out_fd.get() || p.fd == err_fd.get()) {
                UniqueFd& fd = p.fd == out_fd.get() ? out_fd : err_fd;
                std::string& sink = p.fd == out_fd.get() ? out_bytes : err_bytes;
                const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
                if (n > 0) {
                    sink.append(buffer.data(), static_cast<std::size_t>(n));
                } else if (n == 0) {
                    fd.reset();
                } else if (errno != EINTR && errno != EAGAIN) {
                    return unexpected(io_error(errno));
                }
            } else if (p.fd == stdin_fd.get()) {
                const ssize_t n = ::write(stdin_fd.get(), pending.data(), pending.size());
                if (n > 0) {
                    pending.remove_prefix(static_cast<std::size_t>(n));
                    if (pending.empty()) stdin_fd.reset();
                } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                    // The program stopped reading (it may have exited): its input ends here.
                    stdin_fd.reset();
                }
            }
        }
    }

    RunOutput output;
    output.stdout_text = lossy_utf8(std::move(out_bytes));
    output.stderr_text = lossy_utf8(std::move(err_bytes));
    if (WIFEXITED(status)) output.exit_code = WEXITSTATUS(status);
    return output;
}

std::shared_ptr<ProcessRunner> system_process_runner() {
    return std::make_shared<SystemProcessRunner>();
}

}  // namespace vorlaquin::ai
