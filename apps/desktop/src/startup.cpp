#include "startup.hpp"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "data_folder.hpp"
#include "event_forwarding.hpp"
#include "mcp_http_starter.hpp"
#include "update_check.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/ai/ai_layer.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/mcp_http/control.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/engine/scheduler/scheduler.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/side_files.hpp"
#include "vorlaquin/store-apple/client.hpp"

namespace vorlaquin::desktop {

namespace {

constexpr std::string_view app_target = "vorlaquin_desktop_lib";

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
    running_->fetch_add(1);
    threads_.emplace_back([running = running_, body = std::move(body)](std::stop_token stop) {
        body(std::move(stop));
        running->fetch_sub(1);
    });
}

void BackgroundTasks::request_stop_all() {
    std::lock_guard lock(mutex_);
    for (auto& t : threads_) t.request_stop();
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

Result<std::shared_ptr<Backend>, StartupError> build_backend(const StartInputs& inputs) {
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
    if (auto restricted = storage::restrict_database_side_files(db_path); !restricted) {
        return unexpected(open_failed(restricted.error()));
    }
    auto secrets = std::make_shared<engine::KeychainSecretStore>(
        engine::secret_service_backend(std::string(engine::keychain_service_name())));
    auto config = netkit::default_client_config();
    config.proxy = inputs.proxy;
    auto http = netkit::build_http_client(std::move(config));
    if (!http) {
        return unexpected(StartupError::network_client(netkit::display_net_error(http.error())));
    }
    // The engine builds the Google Play client over the same HTTP client (and so the same proxy).
    auto app_store = std::make_shared<const store_apple::AppStoreClient>(
        store_apple::new_store_apple_client(*http));

    engine::EngineConfig engine_config;
    engine_config.data_dir = inputs.data_dir;
    engine_config.db = std::move(*db);
    engine_config.app_store = std::move(app_store);
    engine_config.http_clock = http->shared_clock();
    engine_config.secrets = std::move(secrets);
    engine_config.data_bundle = engine::embedded_data_bundle();
    engine_config.home_dir = inputs.home_dir;
    engine_config.mcp_binary = inputs.mcp_binary;
    engine_config.ai_providers = engine::ai_layer_services();
    engine_config = engine::with_host(std::move(engine_config), inputs.host);
    auto built = engine::new_engine(std::move(engine_config));
    if (!built) return unexpected(StartupError::engine_start(built.error().message));

    auto backend = std::make_shared<Backend>();
    backend->engine = std::move(*built);
    engine::install_mcp_http_starter(*backend->engine, make_mcp_http_starter());
    return backend;
}

Result<std::shared_ptr<Backend>, StartupError> start_backend(const StartInputs& inputs,
                                                             engine::Runtime& runtime) {
    auto backend = VQ_TRY(build_backend(inputs));
    if (inputs.install_job_bodies) inputs.install_job_bodies(*backend->engine);
    if (auto started = start_engine(*backend, runtime); !started) {
        return unexpected(StartupError::engine_start(started.error().message));
    }
    return backend;
}

engine::ApiStatus start_engine(Backend& backend, engine::Runtime& runtime) {
    if (backend.started.exchange(true)) return {};
    VQ_TRY(engine::requeue_interrupted_jobs(*backend.engine));
    engine::start_job_pump(backend.engine, runtime);
    // The scheduler's alert delivery and analytics sweep join as their subsystems arrive; until
    // then those steps do nothing.
    engine::SchedulerServices services;
    services.project_rivals = [](engine::Engine& engine, const storage::ProjectRow& project,
                                 std::string_view country)
        -> engine::ApiResult<std::vector<std::string>> {
        std::vector<std::string> ids;
        for (const auto& app : engine::project_rivals(engine, project, country).rivals) {
            ids.push_back(app.id);
        }
        return ids;
    };
    engine::run_scheduler(backend.engine, runtime, std::move(services));
    return {};
}

void stop_engine(Backend& backend) {
    engine::stop_mcp_http(*backend.engine);
    backend.engine->request_shutdown();
    engine::cancel_running_jobs(*backend.engine);
    backend.engine->job_wake.notify();
}

namespace {

// The engine's event channel as the forwarder reads it. Ends (as closed) when `stop` is
// requested, so the forwarding thread can be joined at exit.
class ChannelReceiver final : public EngineEventReceiver {
  public:
    ChannelReceiver(engine::EventReceiver receiver, std::stop_token stop)
        : receiver_(std::move(receiver)), stop_(std::move(stop)) {}

    EventReceipt receive() override {
        while (!stop_.stop_requested()) {
            auto got = receiver_.recv_for(std::chrono::milliseconds(250));
            if (const auto* event = got.event()) {
                auto payload = engine::event_payload(*event);
                return ForwardedEvent{static_cast<EngineEventKind>(event->index()),
                                      payload ? payload->dump() : "null"};
            }
            if (auto lost = got.lagged()) return EventsLagged{*lost};
            if (got.closed()) return EventsClosed{};
        }
        return EventsClosed{};
    }

  private:
    engine::EventReceiver receiver_;
    std::stop_token stop_;
};

// The automatic update check's view of the engine: `updates.check` goes through the command entry
// with origin App, like the window's own check.
class EngineUpdateCheck final : public UpdateCheckTarget {
  public:
    explicit EngineUpdateCheck(std::shared_ptr<engine::Engine> engine)
        : engine_(std::move(engine)) {}

    Result<bool, std::string> auto_update_enabled() override {
        auto settings = engine::load_settings(*engine_);
        if (!settings) return unexpected(settings.error().message);
        return settings->auto_update;
    }

    Result<void, std::string> run_updates_check() override {
        auto done = engine::run_action(*engine_, engine::Action{engine::UpdatesCheck{}},
                                       engine::CommandOrigin::app);
        if (!done) return unexpected(std::move(done).error().message);
        return {};
    }

  private:
    std::shared_ptr<engine::Engine> engine_;
};

std::optional<std::string> home_dir(const Environment& env) {
    if (auto home = env.get("HOME")) return home;
    return env.get("USERPROFILE");
}

// `vorlaquin-mcp` beside the running program, when it is there.
std::optional<std::filesystem::path> mcp_binary_path() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.is_absolute()) return std::nullopt;
    auto candidate = self.parent_path() / "vorlaquin-mcp";
    if (!std::filesystem::is_regular_file(candidate, ec)) return std::nullopt;
    return candidate;
}

}  // namespace

Result<std::shared_ptr<AppState>, StartupError> try_setup(SetupServices services) {
    auto data_dir = VQ_TRY(resolve_data_dir(services.env));
    auto file_config = VQ_TRY(load_file_config(data_dir));
    auto server_url = VQ_TRY(resolve_server_url(file_config));
    auto proxy = resolve_proxy(file_config, services.env);
    log_event(LogLevel::info, app_target, "starting",
              {{"data_dir", data_dir.string()}, {"server", server_url.text()}});
    auto host = VQ_TRY(DesktopHost::build(server_url, proxy, build_app_context().config.updater));
    StartInputs inputs{data_dir,
                       server_url,
                       proxy,
                       host,
                       home_dir(services.env),
                       mcp_binary_path(),
                       services.install_job_bodies};
    auto backend = VQ_TRY(start_backend(inputs, services.runtime));
    auto engine = backend->engine;
    // Subscribed before any later step, so that no event sent from here on is lost to the window.
    auto receiver = std::make_shared<engine::EventReceiver>(engine->subscribe());
    WindowShell* shell = &services.shell;
    services.tasks.spawn([shell, receiver](std::stop_token stop) {
        ChannelReceiver channel(std::move(*receiver), std::move(stop));
        forward_engine_events(*shell, channel);
    });
    auto state = std::make_shared<AppState>(backend);
    if (services.ipc != nullptr) services.ipc->start(state);
    Clock* clock = services.clock != nullptr ? services.clock : &system_clock();
    services.tasks.spawn([engine, clock](std::stop_token stop) {
        EngineUpdateCheck target(engine);
        auto_update_check(target, *clock, std::move(stop));
    });
    return state;
}

std::shared_ptr<AppState> run_setup(SetupServices services) {
    WindowShell& shell = services.shell;
    auto state = try_setup(std::move(services));
    if (state) return *state;
    report_startup_failure(shell, state.error());
    shell.exit(1);
    return nullptr;
}

void report_startup_failure(WindowShell& shell, const StartupError& error) {
    log_event(LogLevel::error, app_target, "startup failed", {{"error", error.message}});
    shell.show_error_dialog(product_name, "Vorlaquin could not start.\n\n" + error.message);
}

}  // namespace vorlaquin::desktop
