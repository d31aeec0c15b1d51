#include "app_run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "data_folder.hpp"
#include "host_shell.hpp"
#include "logging.hpp"
#include "vorlaquin/base/log.hpp"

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

void handle_exit(const std::shared_ptr<AppState>& state) {
    if (!state) return;
    state->begin_stopping();
    stop_engine(*state->backend());
}

int run() {
    // Before any thread exists, so that every thread inherits the blocked stop signals.
    HeadlessShell::block_stop_signals();
    init_logging();

    const auto env = Environment::process();
    HostShell shell;

    // Single instance, keyed on the data folder. When the folder cannot be worked out or made,
    // the start-up step below fails with the reason, so nothing is locked here.
    std::optional<SingleInstance> instance;
    if (auto data_dir = resolve_data_dir(env)) {
        auto acquired = SingleInstance::acquire(*data_dir, this_launch());
        if (acquired) {
            if (std::holds_alternative<SingleInstance::HandedOver>(*acquired)) {
                log_event(LogLevel::info, app_target, "handed over to the running instance",
                          {{"data_dir", data_dir->string()}});
                return 0;
            }
            instance.emplace(std::get<SingleInstance>(std::move(*acquired)));
            instance->serve([&shell](const SecondLaunch& l) { on_second_instance(shell, l); });
        } else if (acquired.error().kind == StartupError::Kind::AlreadyRunning) {
            log_event(LogLevel::error, app_target, "startup failed",
                      {{"error", acquired.error().message}});
            shell.show_error_dialog(product_name, acquired.error().message);
            return 1;
        }
    }

    const AppContext context = build_context_on_large_stack();

    // Declared before the runtime, ended after it: queued command tasks reach both.
    ManagedState managed;
    // Declared first, ended last: the job pump still holds the engine when the state goes.
    engine::Runtime runtime;
    BackgroundTasks tasks;
    std::shared_ptr<AppState> state;
    UiCommands commands(runtime, shell, managed);
    UiHostConfig host_config;
    host_config.assets = context.assets;
    host_config.policy = context.config.security.production_policy;
    host_config.commands = [&commands](UiCall call) { return commands.take(std::move(call)); };
    if (auto hosted = shell.start_host(std::move(host_config)); !hosted) {
        log_event(LogLevel::error, app_target, "UI host not started", {{"error", hosted.error()}});
    }
    const int status = shell.run(
        [&] {
            state = run_setup({shell, env, tasks, runtime, nullptr, nullptr});
            managed.manage(state);
            // Standard output only: the launch URL never enters the log or feedback reports.
            if (state && shell.host() != nullptr) {
                std::printf("%s\n", launch_line(shell.host()->launch_url()).c_str());
                std::fflush(stdout);
            }
        },
        [&] { handle_exit(state); });
    shell.close_host();
    tasks.stop_all();
    managed.manage(nullptr);
    state.reset();
    return status;
}

}  // namespace vorlaquin::desktop
