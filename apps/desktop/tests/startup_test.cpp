#include "startup.hpp"

#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app_run.hpp"
#include "fake_shell.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

class Startup : public ::testing::Test {
  protected:
    fs::path data_dir() const { return tmp / "data"; }

    Environment env() const {
        return Environment::of({{"HOME", tmp.path().string()},
                                {"VORLAQUIN_DATA_DIR", data_dir().string()},
                                {"VORLAQUIN_PROXY", ""}});
    }

    SetupServices services(Environment environment, IpcStarter* ipc = nullptr) {
        return {shell, std::move(environment), tasks, runtime, ipc, &clock};
    }

    Result<std::shared_ptr<AppState>, StartupError> setup() { return try_setup(services(env())); }

    StartInputs inputs() {
        auto server = check_server_url(built_in_server_url);
        auto host = DesktopHost::build(*server, netkit::ProxySetting::off(), {});
        return {data_dir(), *server,      netkit::ProxySetting::off(),
                *host,      std::nullopt, std::nullopt};
    }

    // Two running jobs and one queued, in a database made by an earlier run.
    void seed_jobs() {
        fs::create_directories(data_dir());
        const auto path = data_dir() / "vorlaquin.db";
        auto db = storage::open_and_migrate(*storage::Connection::open(path), path);
        ASSERT_TRUE(db);
        auto conn = db->writer->lock();
        ASSERT_TRUE(conn);
        const UtcTime now{std::chrono::milliseconds{1'700'000'000'000}};
        for (int i = 0; i < 3; ++i) {
            auto job = storage::insert_job(**conn, {.kind = "check", .total_units = 5}, now);
            ASSERT_TRUE(job);
            if (i < 2) {
                ASSERT_TRUE(storage::start_job(**conn, job->id, now));
                ASSERT_TRUE(storage::update_job_progress(**conn, job->id, 3, 5, "half"));
            }
        }
    }

    std::vector<storage::JobRow> jobs(AppState& state) {
        auto conn = state.backend()->engine->db.writer->lock();
        auto rows = storage::list_active_jobs(**conn);
        EXPECT_TRUE(rows);
        return rows ? *rows : std::vector<storage::JobRow>{};
    }

    testkit::TempDir tmp;
    FakeShell shell;
    ManualClock clock;
    engine::Runtime runtime;
    BackgroundTasks tasks;
};

TEST_F(Startup, FirstStartCreatesAPrivateFolderAndDatabase) {
    testkit::LogCapture logs;
    auto state = setup();
    ASSERT_TRUE(state) << state.error().message;
    EXPECT_EQ(mode_of(data_dir()), 0700u);
    EXPECT_EQ(mode_of(data_dir() / "vorlaquin.db"), 0600u);
    for (const char* side : {"vorlaquin.db-wal", "vorlaquin.db-shm"}) {
        if (fs::exists(data_dir() / side)) {
            EXPECT_EQ(mode_of(data_dir() / side), 0600u) << side;
        }
    }
    auto starting = logs.with_message("starting");
    ASSERT_EQ(starting.size(), 1u);
    EXPECT_EQ(*starting[0].field("data_dir"), data_dir().string());
    EXPECT_EQ(*starting[0].field("server"), built_in_server_url);
    EXPECT_TRUE(logs.with_message("requeued interrupted jobs").empty());
    handle_exit(*state);
}

TEST_F(Startup, InterruptedJobsAreRequeuedFromTheStart) {
    seed_jobs();
    testkit::LogCapture logs;
    auto backend = build_backend(inputs());
    ASSERT_TRUE(backend) << backend.error().message;
    ASSERT_TRUE(engine::requeue_interrupted_jobs(*(*backend)->engine));
    AppState state(*backend);
    auto rows = jobs(state);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.state, storage::JobState::queued);
        EXPECT_FALSE(row.started_at);
        EXPECT_EQ(row.done_units, 0u);
        EXPECT_EQ(row.total_units, 5u);
    }
    auto requeued = logs.with_message("requeued interrupted jobs");
    ASSERT_EQ(requeued.size(), 1u);
    EXPECT_EQ(requeued[0].level, LogLevel::info);
    EXPECT_EQ(requeued[0].target, "engine::jobs");
    EXPECT_EQ(*requeued[0].field("n"), "2");
}

TEST_F(Startup, TheEngineStartsOnce) {
    testkit::LogCapture logs;
    auto backend = build_backend(inputs());
    ASSERT_TRUE(backend) << backend.error().message;
    ASSERT_TRUE(start_engine(**backend, runtime));
    // A job marked running after the first start is left alone by a second one.
    {
        auto conn = (*backend)->engine->db.writer->lock();
        ASSERT_TRUE(storage::execute(**conn,
                                     "INSERT INTO jobs (kind, state, created_at, started_at) "
                                     "VALUES ('check', 'running', 1, 2)"));
    }
    ASSERT_TRUE(start_engine(**backend, runtime));
    AppState state(*backend);
    auto rows = jobs(state);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, storage::JobState::running);
    EXPECT_TRUE(logs.with_message("requeued interrupted jobs").empty());
    stop_engine(**backend);
}

TEST_F(Startup, NewerSchemaStopsTheStartWithoutRequeue) {
    seed_jobs();
    {
        auto conn = storage::Connection::open(data_dir() / "vorlaquin.db");
        ASSERT_TRUE(conn->execute_batch("PRAGMA user_version = 999"));
    }
    auto state = setup();
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().kind, StartupError::Kind::OpenDatabase);
    EXPECT_EQ(state.error().message.rfind("cannot open the database: database schema version 999 "
                                          "is newer than this app supports",
                                          0),
              0u)
        << state.error().message;
    auto conn = storage::Connection::open(data_dir() / "vorlaquin.db");
    auto running = storage::query_one(*conn, "SELECT count(*) FROM jobs WHERE state = 'running'",
                                      storage::first_column<std::int64_t>);
    EXPECT_EQ(running, 2);
}

TEST_F(Startup, FailureIsLoggedShownAndEndsWithStatusOne) {
    fs::create_directories(data_dir());
    std::ofstream(data_dir() / "config.json") << "";
    testkit::LogCapture logs;
    auto state = run_setup(services(env()));
    EXPECT_FALSE(state);
    EXPECT_EQ(shell.exit_status, 1);
    ASSERT_EQ(shell.dialogs.size(), 1u);
    EXPECT_EQ(shell.dialogs[0].first, "Vorlaquin");
    const std::string expected_start =
        "Vorlaquin could not start.\n\ncannot read " + (data_dir() / "config.json").string() + ": ";
    EXPECT_EQ(shell.dialogs[0].second.rfind(expected_start, 0), 0u) << shell.dialogs[0].second;
    auto failed = logs.with_message("startup failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, LogLevel::error);
    EXPECT_EQ("Vorlaquin could not start.\n\n" + *failed[0].field("error"),
              shell.dialogs[0].second);
}

TEST_F(Startup, DataFolderBelowAFileCannotBeCreated) {
    std::ofstream(tmp / "file") << "x";
    auto state = try_setup(services(Environment::of(
        {{"HOME", tmp.path().string()}, {"VORLAQUIN_DATA_DIR", (tmp / "file/d").string()}})));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().message.rfind(
                  "cannot create the data folder " + (tmp / "file/d").string() + ": ", 0),
              0u);
}

class RecordingIpc final : public IpcStarter {
  public:
    void start(const std::shared_ptr<AppState>& state) override {
        state->store_ipc_listener({"unix:mcp.sock", "mcp.token", stop});
    }
    std::stop_source stop;
};

TEST_F(Startup, ExitMarksStoppingCancelsTheListenerAndStopsTheBackend) {
    RecordingIpc ipc;
    auto state = try_setup(services(env(), &ipc));
    ASSERT_TRUE(state);
    ASSERT_TRUE((*state)->has_ipc_listener());
    handle_exit(*state);
    EXPECT_TRUE((*state)->stopping());
    EXPECT_FALSE((*state)->has_ipc_listener());
    EXPECT_TRUE(ipc.stop.stop_requested());
    EXPECT_TRUE((*state)->backend()->engine->shutdown_token().stop_requested());

    // A listener that comes up after the exit began is stopped at once.
    std::stop_source late;
    (*state)->store_ipc_listener({"unix:mcp.sock", "mcp.token", late});
    EXPECT_TRUE(late.stop_requested());
    EXPECT_FALSE((*state)->has_ipc_listener());
}

TEST(HandleExit, BeforeAppStateExistsLeavesNothingToWaitFor) {
    testkit::LogCapture logs;
    engine::Runtime runtime(2);
    BackgroundTasks tasks;
    handle_exit(nullptr);
    EXPECT_TRUE(logs.events().empty());
    EXPECT_EQ(runtime.active_work(), 0u);
    EXPECT_TRUE(finish_within_grace(runtime, tasks, quit_grace,
                                    [](std::chrono::milliseconds) { return false; }));
}

// The quit's wait: everything ended, the grace ran out, or a second stop request came.
TEST(QuitGrace, WaitsForRunningWorkUntilTheGraceOrASecondStop) {
    struct Case {
        std::string name;
        bool work_ends;
        bool second_stop;
        std::chrono::milliseconds grace;
        bool finished;
    };
    const Case cases[] = {
        {"work that ends in time", true, false, std::chrono::minutes(10), true},
        {"work that outlives the grace", false, false, std::chrono::milliseconds(50), false},
        {"a second stop request", false, true, std::chrono::minutes(10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source let_go;
        engine::Runtime runtime(2);
        BackgroundTasks tasks;
        ASSERT_TRUE(
            runtime.spawn_thread([ends = c.work_ends, token = let_go.get_token()](std::stop_token) {
                if (ends) return;
                std::mutex m;
                std::condition_variable_any cv;
                std::unique_lock lock(m);
                cv.wait(lock, token, [] { return false; });
            }));
        int stop_checks = 0;
        const bool finished = finish_within_grace(runtime, tasks, c.grace, [&](auto step) {
            ++stop_checks;
            if (c.second_stop) return true;
            std::this_thread::sleep_for(step);
            return false;
        });
        EXPECT_EQ(finished, c.finished);
        if (c.second_stop) {
            EXPECT_EQ(stop_checks, 1);
        }
        let_go.request_stop();
    }
}

TEST(SecondInstance, BringsTheMainWindowForward) {
    FakeShell shell;
    on_second_instance(shell, {{"--ignored"}, "/tmp"});
    EXPECT_EQ(shell.focus_requests, 1);
}

}  // namespace
}  // namespace vorlaquin::desktop
