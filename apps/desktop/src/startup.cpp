#include "startup.hpp"

#include <sqlite3.h>

#include "data_folder.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/sidecars.hpp"

namespace vorlaquin::desktop {

namespace {

constexpr std::string_view app_target = "vorlaquin_desktop_lib";
constexpr std::string_view jobs_target = "engine::jobs";

}  // namespace

void AppState::store_ipc_listener(IpcListenerHandle listener) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        listener.stop.request_stop();
        return;
    }
    ipc_listener_ = std::move(listener);
}

void AppState::begin_stopping() {
    std::optional<IpcListenerHandle> listener;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        listener = std::exchange(ipc_listener_, std::nullopt);
    }
    if (listener) listener->stop.request_stop();
}

bool AppState::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool AppState::has_ipc_listener() const {
    std::lock_guard lock(mutex_);
    return ipc_listener_.has_value();
}

void BackgroundTasks::spawn(std::function<void(std::stop_token)> body) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(body));
}

void BackgroundTasks::stop_all() {
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads) t.request_stop();
    threads.clear();  // joins
}

Result<std::shared_ptr<Backend>, StartupError> start_backend(const StartInputs& inputs) {
    VQ_TRY(prepare_data_dir(inputs.data_dir));
    const auto db_path = inputs.data_dir / database_file_name;
    VQ_TRY(prepare_database_file(db_path));
    auto open_failed = [](const storage::StorageError& e) {
        return StartupError::open_database(e.message());
    };
    // Read-write, create, no per-connection mutex (0x8006).
    auto conn = storage::Connection::open_with_flags(
        db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!conn) return unexpected(open_failed(conn.error()));
    auto db = storage::open_and_migrate(std::move(*conn), db_path);
    if (!db) return unexpected(open_failed(db.error()));
    if (auto restricted = storage::restrict_database_sidecars(db_path); !restricted) {
        return unexpected(open_failed(restricted.error()));
    }
    // Secret store: built by the engine once it exists.
    auto config = netkit::default_client_config();
    config.proxy = inputs.proxy;
    auto http = netkit::build_http_client(std::move(config));
    if (!http) {
        return unexpected(StartupError::network_client(netkit::display_net_error(http.error())));
    }
    // Engine seam: the public store clients, the engine configuration (with the host attached)
    // and the engine itself are built here once the engine exists.
    auto backend = std::shared_ptr<Backend>(
        new Backend{inputs.data_dir, std::move(*db), std::move(*http), inputs.host, {}, {}});
    if (auto started = start_engine(*backend); !started) {
        return unexpected(StartupError::engine_start(started.error()));
    }
    return backend;
}

Result<void, std::string> start_engine(Backend& backend) {
    if (backend.started.exchange(true)) return {};
    auto writer = backend.db.writer->lock();
    if (!writer) return unexpected(writer.error().message());
    auto requeued = storage::requeue_running_jobs(**writer);
    if (!requeued) return unexpected(requeued.error().message());
    if (*requeued > 0) {
        log_event(LogLevel::info, jobs_target, "requeued interrupted jobs",
                  {{"n", std::to_string(*requeued)}});
    }
    // Engine seam: the job pump, then the scheduler, start here.
    return {};
}

void stop_engine(Backend& backend) {
    // Engine seam: the MCP-over-HTTP server's stop signal (lock tried, never waited for), every
    // running job's token and the job pump's wake-up join this once the engine exists.
    backend.stop.request_stop();
}

Result<std::shared_ptr<AppState>, StartupError> try_setup(SetupServices services) {
    auto data_dir = VQ_TRY(resolve_data_dir(services.env));
    auto file_config = VQ_TRY(load_file_config(data_dir));
    auto server_url = VQ_TRY(resolve_server_url(file_config));
    auto proxy = resolve_proxy(file_config, services.env);
    log_event(LogLevel::info, app_target, "starting",
              {{"data_dir", data_dir.string()}, {"server", server_url.text()}});
    auto host = VQ_TRY(DesktopHost::build(server_url, proxy, build_app_context().config.updater));
    auto backend = VQ_TRY(start_backend({data_dir, server_url, proxy, host}));
    // Engine seam: subscribe to the engine's events here and start forward_engine_events, before
    // any later step can send one.
    auto state = std::make_shared<AppState>(backend);
    if (services.ipc != nullptr) services.ipc->start(state);
    // Engine seam: the automatic update check (auto_update_check) needs the engine's settings and
    // command dispatch; it is spawned on `services.tasks` once they exist.
    return state;
}

std::shared_ptr<AppState> run_setup(SetupServices services) {
    WindowShell& shell = services.shell;
    auto state = try_setup(std::move(services));
    if (state) return *state;
    const auto& message = state.error().message;
    log_event(LogLevel::error, app_target, "startup failed", {{"error", message}});
    shell.show_error_dialog(product_name, "Vorlaquin could not start.\n\n" + message);
    shell.exit(1);
    return nullptr;
}

}  // namespace vorlaquin::desktop
