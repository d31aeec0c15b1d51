#include "app_run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "data_folder.hpp"
#include "host_shell.hpp"
#include "ipc_start.hpp"
#include "logging.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/runner.hpp"

namespace vorlaquin::desktop {

namespace {

constexpr std::string_view app_target = "vorlaquin_desktop_lib";

struct ContextJob {
    AppContext context;
    std::exception_ptr failure;
};

void* build_context_thread(void* arg) {
    auto* job = static_cast<ContextJob*>(arg);
    try {
        job->context = build_app_context();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

// The end of a quit whose grace ran out: the jobs the owner stopped are written `cancelled`, then
// the process ends without waiting for the work left (no destructor runs, so nothing joins it).
[[noreturn]] void end_without_waiting(const std::shared_ptr<AppState>& state,
                                      const engine::Runtime& runtime, int status) {
    if (state && state->backend() && state->backend()->engine) {
        engine::finish_owner_stopped_jobs(*state->backend()->engine);
    }
    log_event(LogLevel::warn, app_target, "quitting without waiting for running work",
              {{"left", std::to_string(runtime.active_work())}});
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

SecondLaunch this_launch() {
    SecondLaunch launch;
    std::error_code ec;
    launch.cwd = std::filesystem::current_path(ec).string();
    return launch;
}

}  // namespace

AppContext build_context_on_large_stack() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, context_thread_stack_bytes);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, &build_context_thread, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fputs("fatal: unable to create thread with 8MiB stack\n", stderr);
        std::abort();
    }
    pthread_join(thread, nullptr);
    if (job.failure) {
        try {
            std::rethrow_exception(job.failure);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "building the application context failed: %s\n", e.what());
        } catch (...) {
            std::fputs("building the application context failed\n", stderr);
        }
        std::_Exit(101);
    }
    return std::move(job.context);
}

void on_second_instance(WindowShell& shell, const SecondLaunch&) {
    shell.focus_main_window();
}

bool finish_within_grace(const engine::Runtime& runtime, const BackgroundTasks& tasks,
                         std::chrono::milliseconds grace,
                         const std::function<bool(std::chrono::milliseconds)>& stop_again) {
    using clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds step{20};
    const auto deadline = clock::now() + grace;
    while (runtime.active_work() != 0 || tasks.running() != 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) return false;
        if (stop_again(std::min(left, step))) return false;
    }
    return true;
}

void handle_exit(const std::shared_ptr<AppState>& state) {
    if (!state) return;
    state->begin_stopping();
    stop_engine(*state->backend());
}

int run(const RunOptions& options) {
    // Before any thread exists, so that every thread inherits the blocked stop signals.
    HeadlessShell::block_stop_signals();
    init_logging();

    const auto env = Environment::process();
    HostShell shell;

    // Single instance, keyed on the data folder. When the folder cannot be worked out, the
    // start-up step below fails with the reason, so nothing is locked here.
    std::optional<SingleInstance> instance;
    if (auto data_dir = resolve_data_dir(env)) {
        auto acquired = SingleInstance::acquire(*data_dir, this_launch());
        if (!acquired) {
            report_startup_failure(shell, acquired.error());
            return 1;
        }
        if (std::holds_alternative<SingleInstance::HandedOver>(*acquired)) {
            log_event(LogLevel::info, app_target, "handed over to the running instance",
                      {{"data_dir", data_dir->string()}});
            return 0;
        }
        instance.emplace(std::get<SingleInstance>(std::move(*acquired)));
        instance->serve([&shell](const SecondLaunch& l) { on_second_instance(shell, l); });
    }

    const AppContext context = build_context_on_large_stack();

    // Declared before the runtime, ended after it: queued command tasks reach both.
    ManagedState managed;
    // Declared first, ended last: the job pump still holds the engine when the state goes.
    engine::Runtime runtime;
    BackgroundTasks tasks;
    std::shared_ptr<AppState> state;
    UiCommands commands(runtime, shell, managed);
    EngineIpcStarter ipc_starter(runtime);
    UiHostConfig host_config;
    host_config.assets = context.assets;
    host_config.policy = context.config.security.production_policy;
    host_config.commands = [&commands](UiCall call) { return commands.take(std::move(call)); };
    if (auto hosted = shell.start_host(std::move(host_config)); !hosted) {
        log_event(LogLevel::error, app_target, "UI host not started", {{"error", hosted.error()}});
    }
    const int status = shell.run(
        [&] {
            state = run_setup(
                {shell, env, tasks, runtime, &ipc_starter, nullptr, options.install_job_bodies});
            managed.manage(state);
            // Standard output only: the launch URL never enters the log or feedback reports.
            if (state && shell.host() != nullptr) {
                std::printf("%s\n", launch_line(shell.host()->launch_url()).c_str());
                std::fflush(stdout);
            }
        },
        [&] { handle_exit(state); });
    // The exit handling has asked everything to stop; nothing waits on a job body beyond the
    // grace, and a second stop request ends the wait at once.
    shell.close_host();
    tasks.request_stop_all();
    if (!finish_within_grace(runtime, tasks, options.quit_grace,
                             [&shell](auto step) { return shell.wait_for_stop_signal(step); })) {
        end_without_waiting(state, runtime, status);
    }
    tasks.stop_all();
    managed.manage(nullptr);
    state.reset();
    return status;
}

}  // namespace vorlaquin::desktop
