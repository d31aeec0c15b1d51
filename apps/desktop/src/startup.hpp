// The start-up step: turns the data folder, config.json, server URL and proxy into a running back
// end (folder 0700, vorlaquin.db 0600, open and migrate, side files 0600, shared HTTP client,
// interrupted jobs requeued), registers AppState and starts the background tasks. Any failure is
// logged as "startup failed", shown in one error dialog and ends the program with status 1.
//
// The engine runs its job pump on the `engine::Runtime` that the program entry owns; the event
// forwarder and the automatic update check run on `BackgroundTasks`, which the entry stops and
// joins after the event loop ends.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "desktop_host.hpp"
#include "environment.hpp"
#include "file_config.hpp"
#include "startup_error.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/storage/db_handle.hpp"
#include "window_shell.hpp"

namespace vorlaquin::desktop {

// What the back-end start takes from the setup step.
struct StartInputs {
    std::filesystem::path data_dir;
    ServerUrl server_url;
    netkit::ProxySetting proxy;
    std::shared_ptr<DesktopHost> host;
    std::optional<std::string> home_dir;  // HOME, else USERPROFILE
    std::optional<std::filesystem::path> mcp_binary;
    // Installs the job bodies of this build on the engine before its pump starts; none leaves
    // every kind answering that this version cannot run it yet.
    std::function<void(engine::Engine&)> install_job_bodies = {};
};

// The running back end: the engine and the flag that lets its background work start once.
struct Backend {
    std::shared_ptr<engine::Engine> engine;
    std::atomic<bool> started{false};
};

// The running local IPC listener: its endpoint, its token file and its stop token.
struct IpcListenerHandle {
    std::string endpoint;
    std::string token_path;
    std::stop_source stop;
};

// The application state that every UI command and the IPC start reach.
class AppState {
  public:
    explicit AppState(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

    const std::shared_ptr<Backend>& backend() const { return backend_; }

    // The IPC start's hand-off: stores the listener, or stops it at once when the exit has
    // already begun. Any earlier handle is dropped.
    void store_ipc_listener(IpcListenerHandle listener);
    // The exit's first step: marks stopping and cancels the listener, if any.
    void begin_stopping();
    bool stopping() const;
    bool has_ipc_listener() const;

  private:
    std::shared_ptr<Backend> backend_;
    mutable std::mutex mutex_;
    std::optional<IpcListenerHandle> ipc_listener_;
    bool stopping_ = false;
};

// The local IPC server's start task (socket mcp.sock and token file in the data folder); called
// with AppState once it is registered. Its failures are its own to log.
class IpcStarter {
  public:
    virtual ~IpcStarter() = default;
    virtual void start(const std::shared_ptr<AppState>& state) = 0;
};

// Tasks started by the setup step; they run until the program ends, when each is asked to stop
// and joined.
class BackgroundTasks {
  public:
    void spawn(std::function<void(std::stop_token)> body);
    // Asks every task to stop without waiting.
    void request_stop_all();
    // Tasks whose body has not returned yet.
    std::size_t running() const { return running_->load(); }
    void stop_all();
    ~BackgroundTasks() { stop_all(); }

  private:
    std::mutex mutex_;
    std::vector<std::jthread> threads_;
    std::shared_ptr<std::atomic<std::size_t>> running_ =
        std::make_shared<std::atomic<std::size_t>>(0);
};

// Folder, database, secret store, HTTP client, store client and engine, not yet started.
Result<std::shared_ptr<Backend>, StartupError> build_backend(const StartInputs& inputs);
// build_backend, then start_engine.
Result<std::shared_ptr<Backend>, StartupError> start_backend(const StartInputs& inputs,
                                                             engine::Runtime& runtime);

// Requeues the interrupted jobs (engine::requeue_interrupted_jobs), then starts the job pump; runs
// once per back end.
engine::ApiStatus start_engine(Backend& backend, engine::Runtime& runtime);

// The exit's engine stop: the engine's shutdown token, every running job's token and the pump's
// wake-up. Never waits.
void stop_engine(Backend& backend);

struct SetupServices {
    WindowShell& shell;
    Environment env;
    BackgroundTasks& tasks;
    engine::Runtime& runtime;
    IpcStarter* ipc = nullptr;  // none until the IPC server exists
    // The clock of the automatic update check's wait.
    Clock* clock = nullptr;  // none: the system clock
    // See StartInputs.
    std::function<void(engine::Engine&)> install_job_bodies = {};
};

// The one way a failed start reaches the user: logged as "startup failed" and shown in the error
// dialog as "Vorlaquin could not start.", a blank line, then the error's message.
void report_startup_failure(WindowShell& shell, const StartupError& error);

// The setup hook: on success registers and returns AppState; on failure logs "startup failed",
// shows the error dialog, asks the shell to exit with 1 and returns none.
std::shared_ptr<AppState> run_setup(SetupServices services);

// The same steps without the failure handling (tests).
Result<std::shared_ptr<AppState>, StartupError> try_setup(SetupServices services);

}  // namespace vorlaquin::desktop
