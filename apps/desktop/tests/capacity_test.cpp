// Work that waits never holds up work that must answer: with every job body that may run blocked
// (ignoring its stop token) and more owner confirmations waiting than the runtime has core
// threads, a window command still answers and the job pump still starts the next job.
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_shell.hpp"
#include "support/http_client.hpp"
#include "ui_commands.hpp"
#include "ui_host.hpp"
#include "vorlaquin/engine/commands/gate.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/settings.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::desktop {
namespace {

using namespace std::chrono_literals;

constexpr auto capacity_patience = 20s;
// The window command's answer; in practice it takes milliseconds, and blocked it never comes.
constexpr auto capacity_answer_deadline = 5s;
constexpr std::size_t capacity_core_threads = 2;
constexpr std::size_t capacity_confirmations = 8;  // the whole pool of an earlier design
constexpr int capacity_parallel_jobs = 4;          // the most `parallelApps` allows

// Something the test lets go of once; waiters count themselves in.
class CapacityLatch {
  public:
    void arrive_and_wait() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    bool wait_arrived(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, capacity_patience, [&] { return arrived_ >= n; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t arrived_ = 0;
    bool open_ = false;
};

// A host whose confirmation dialogs are never answered until the test lets them go.
class CapacityHost final : public engine::HostServices {
  public:
    engine::UpdateStatus current_update_status() override { return {}; }
    engine::ApiResult<engine::UpdateStatus> check_updates() override { return {}; }
    engine::ApiStatus install_update() override { return {}; }
    engine::ApiStatus send_feedback(engine::FeedbackReport) override { return {}; }
    void notify(const std::string&, const std::string&) override {}
    bool confirm(const engine::ConfirmRequest&) override {
        asked.arrive_and_wait();
        return false;
    }
    CapacityLatch asked;
};

// Job bodies that ignore their stop token; each job is let go of on its own.
class CapacityBodies {
  public:
    engine::JobBody body() {
        return [this](engine::Engine&, engine::JobContext& ctx, engine::JobTask) {
            const std::int64_t id = *ctx.job_id();
            std::unique_lock lock(mutex_);
            started_.insert(id);
            changed_.notify_all();
            changed_.wait(lock, [&] { return all_released_ || released_.contains(id); });
            return engine::ApiStatus{};
        };
    }
    bool wait_started(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, capacity_patience, [&] { return started_.size() >= n; });
    }
    std::set<std::int64_t> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    void release(std::int64_t id) {
        std::lock_guard lock(mutex_);
        released_.insert(id);
        changed_.notify_all();
    }
    void release_all() {
        std::lock_guard lock(mutex_);
        all_released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::int64_t> started_;
    std::set<std::int64_t> released_;
    bool all_released_ = false;
};

class BlockedWorkers : public ::testing::Test {
  protected:
    void SetUp() override {
        auto conn = storage::Connection::open_memory();
        ASSERT_TRUE(conn);
        auto db = storage::open_and_migrate(std::move(*conn), std::nullopt);
        ASSERT_TRUE(db);
        engine::EngineConfig config;
        config.db = std::move(*db);
        config.clock_override = std::make_shared<ManualClock>();
        config.secrets = std::make_shared<engine::KeychainSecretStore>(
            std::make_shared<engine::MemoryKeychain>());
        config.pump_interval = std::chrono::hours(1);  // moves on wake-ups only
        config = engine::with_host(std::move(config), host);
        auto built = engine::new_engine(std::move(config));
        ASSERT_TRUE(built) << built.error().message;
        engine = *built;
        auto backend = std::make_shared<Backend>();
        backend->engine = engine;
        managed.manage(std::make_shared<AppState>(backend));

        UiHostConfig host_config;
        host_config.assets = &embedded_web_assets();
        host_config.policy = production_csp();
        host_config.secret = "capacity";
        host_config.commands = [this](UiCall call) { return commands.take(std::move(call)); };
        auto started = UiHost::start(std::move(host_config));
        ASSERT_TRUE(started) << started.error();
        ui_host = std::move(*started);
    }

    void TearDown() override {
        bodies.release_all();
        host->asked.open();
        if (engine) {
            engine->request_shutdown();
            engine::cancel_running_jobs(*engine);
            engine->job_wake.notify();
        }
    }

    // A window command through the UI host; none when no answer came in time.
    std::optional<testing::HttpReply> window_call(const std::string& command,
                                                  const std::string& body) {
        auto reply = std::async(std::launch::async, [port = ui_host->port(), command, body] {
            return testing::http_request(
                port, "POST", "/ipc/" + command,
                {{"x-vorlaquin-secret", "capacity"}, {"Content-Type", "application/json"}}, body);
        });
        if (reply.wait_for(capacity_answer_deadline) != std::future_status::ready) {
            // Let everything go, so that the call can end and the test report the failure.
            bodies.release_all();
            host->asked.open();
            return std::nullopt;
        }
        return reply.get();
    }

    std::shared_ptr<CapacityHost> host = std::make_shared<CapacityHost>();
    std::shared_ptr<engine::Engine> engine;
    CapacityBodies bodies;
    FakeShell shell;
    ManagedState managed;
    std::unique_ptr<UiHost> ui_host;
    // Ends before the UI host whose calls its tasks answer, after the table its tasks use.
    engine::Runtime runtime{capacity_core_threads};
    UiCommands commands{runtime, shell, managed};
};

TEST_F(BlockedWorkers, AWindowCommandAndThePumpStillAnswer) {
    testkit::LogCapture logs;  // keeps the pump's and the engine's lines out of the output
    ASSERT_TRUE(engine::with_db(*engine, [&](storage::Connection& conn) {
        return storage::save_setting(conn, "app.settings",
                                     nlohmann::json{{"parallelApps", capacity_parallel_jobs}},
                                     engine->clock().now());
    }));
    engine->set_job_body(engine::JobTask{engine::tasks::AddAll{}}.index(), bodies.body());
    std::vector<std::int64_t> jobs;
    for (int i = 0; i <= capacity_parallel_jobs; ++i) {
        auto row = engine::enqueue_job(*engine, {engine::tasks::AddAll{Store::apple}});
        ASSERT_TRUE(row);
        jobs.push_back(row->id);
    }
    engine::start_job_pump(engine, runtime);
    ASSERT_TRUE(bodies.wait_started(capacity_parallel_jobs));

    // Owner confirmations waiting on the blocking pool, more of them than it has core threads.
    for (std::size_t i = 0; i < capacity_confirmations; ++i) {
        runtime.spawn_blocking([engine = engine] {
            (void)engine::await_owner_confirmation(*engine, {"publish", "a live change"});
        });
    }
    ASSERT_TRUE(host->asked.wait_arrived(capacity_confirmations));

    const auto created =
        window_call("dispatch", R"({"action":{"type":"folder.create","name":"Games"}})");
    ASSERT_TRUE(created) << "the window command did not answer";
    EXPECT_EQ(created->status, 200u) << created->body;
    EXPECT_EQ(created->body, "null");

    // The pump starts the queued job as soon as a running one ends.
    const auto first = *bodies.started().begin();
    bodies.release(first);
    ASSERT_TRUE(bodies.wait_started(capacity_parallel_jobs + 1));
    EXPECT_EQ(bodies.started(), std::set<std::int64_t>(jobs.begin(), jobs.end()));
}

}  // namespace
}  // namespace vorlaquin::desktop
