// End-to-end: the built vorlaquin-desktop program with a temporary data folder and home.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/http_client.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/wire/action_kind.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/testkit/ipc_client.hpp"
#include "vorlaquin/testkit/paths.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto deadline_after = 60s;  // generous: sanitizer builds start slowly

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// One run of the program, its output in files of `dir`.
class Program {
  public:
    Program(const fs::path& dir, const std::string& name, std::vector<std::string> env,
            const std::string& program = "apps/desktop/vorlaquin-desktop",
            std::vector<std::string> args = {})
        : out_(dir / (name + ".out")), err_(dir / (name + ".err")) {
        for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "PATH"}) {
            if (const char* v = std::getenv(inherited))
                env.push_back(std::string(inherited) + "=" + v);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string binary = testkit::build_path(program).string();
        std::vector<char*> argv = {binary.data()};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The test runner may block signals; the child starts with none blocked.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
        spawned_ =
            posix_spawn(&pid_, binary.c_str(), &actions, &attr, argv.data(), envp.data()) == 0;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Program() {
        if (spawned_ && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool spawned() const { return spawned_; }
    std::string out() const { return read_file(out_); }
    std::string err() const { return read_file(err_); }

    // Polls standard output until it holds `text`.
    bool wait_for_output(std::string_view text) const {
        const auto deadline = std::chrono::steady_clock::now() + deadline_after;
        while (std::chrono::steady_clock::now() < deadline) {
            if (out().find(text) != std::string::npos) return true;
            if (exited()) return out().find(text) != std::string::npos;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    bool exited() const {
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
    }

    // The exit status, or -1 when it did not end normally in time.
    int wait_exit() const {
        const auto deadline = std::chrono::steady_clock::now() + deadline_after;
        while (!exited() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        if (!status_ || !WIFEXITED(*status_)) return -1;
        return WEXITSTATUS(*status_);
    }

    void signal(int sig) const { ::kill(pid_, sig); }

  private:
    fs::path out_;
    fs::path err_;
    pid_t pid_ = -1;
    bool spawned_ = false;
    mutable std::optional<int> status_;
};

std::size_t count_of(const std::string& haystack, std::string_view needle) {
    std::size_t n = 0;
    for (auto pos = haystack.find(needle); pos != std::string::npos;
         pos = haystack.find(needle, pos + 1)) {
        ++n;
    }
    return n;
}

class ProgramRun : public ::testing::Test {
  protected:
    fs::path data_dir() const { return tmp / "data"; }
    std::vector<std::string> env() const {
        return {"HOME=" + tmp.path().string(), "VORLAQUIN_DATA_DIR=" + data_dir().string(),
                "NO_COLOR=1"};
    }
    testkit::TempDir tmp;
};

TEST_F(ProgramRun, RequeuesInterruptedJobsAndStopsOnSigtermWithStatusZero) {
    fs::create_directories(data_dir());
    const auto db_path = data_dir() / "vorlaquin.db";
    {
        auto db = storage::open_and_migrate(*storage::Connection::open(db_path), db_path);
        ASSERT_TRUE(db);
        auto conn = db->writer->lock();
        const UtcTime now{std::chrono::milliseconds{1'700'000'000'000}};
        for (int i = 0; i < 3; ++i) {
            auto job = storage::insert_job(**conn, {.kind = "check", .total_units = 4}, now);
            ASSERT_TRUE(job);
            if (i < 2) {
                ASSERT_TRUE(storage::start_job(**conn, job->id, now));
            }
        }
    }
    ::chmod(data_dir().c_str(), 0755);
    ::chmod(db_path.c_str(), 0644);

    Program program(tmp.path(), "first", env());
    ASSERT_TRUE(program.spawned());
    ASSERT_TRUE(program.wait_for_output("requeued interrupted jobs n=2"))
        << program.out() << program.err();
    EXPECT_EQ(mode_of(data_dir()), 0700u);
    EXPECT_EQ(mode_of(db_path), 0600u);
    for (const char* side : {"vorlaquin.db-wal", "vorlaquin.db-shm"}) {
        if (fs::exists(data_dir() / side)) {
            EXPECT_EQ(mode_of(data_dir() / side), 0600u) << side;
        }
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << program.err();
    EXPECT_EQ(count_of(program.out(), "requeued interrupted jobs"), 1u) << program.out();

    // Right after the requeue all three are queued (see the start-up tests); the job pump then
    // takes them, so their later states depend on the job bodies of this build.
    auto conn = storage::Connection::open(db_path);
    auto rows =
        storage::query_one(*conn, "SELECT count(*) FROM jobs", storage::first_column<std::int64_t>);
    EXPECT_EQ(rows, 3);
}

TEST_F(ProgramRun, ALockFileThatCannotBeOpenedStopsTheStartSayingWhy) {
    fs::create_directories(data_dir() / "vorlaquin.lock");
    Program program(tmp.path(), "lock", env());
    ASSERT_TRUE(program.spawned());
    EXPECT_EQ(program.wait_exit(), 1) << program.err();
    const std::string expected = "Vorlaquin could not start.\n\ncannot open the lock file " +
                                 (data_dir() / "vorlaquin.lock").string() + ": Is a directory";
    EXPECT_NE(program.err().find(expected), std::string::npos) << program.err();
    EXPECT_EQ(program.err().find("already running"), std::string::npos) << program.err();
    EXPECT_EQ(program.out().find("starting"), std::string::npos) << program.out();
}

// The quit with a job body that ignores its stop token (the test build of the program).
class QuitRun : public ProgramRun {
  protected:
    static constexpr const char* stuck_program = "apps/desktop/desktop_stuck_job";

    // A project with one queued check job, in a database made by an earlier run.
    std::int64_t seed_check_job() {
        fs::create_directories(data_dir());
        const auto db_path = data_dir() / "vorlaquin.db";
        auto db = storage::open_and_migrate(*storage::Connection::open(db_path), db_path);
        EXPECT_TRUE(db);
        auto conn = db->writer->lock();
        const UtcTime now{std::chrono::milliseconds{1'700'000'000'000}};
        auto project =
            storage::new_project_row(Store::apple, storage::ProjectKind::mine, "Notes", "us");
        project.store_app_id = "7";
        auto inserted = storage::insert_project(**conn, project, now);
        EXPECT_TRUE(inserted);
        const auto payload = engine::encode_job_task({engine::tasks::Check{inserted->id}});
        auto job = storage::insert_job(
            **conn, {.kind = "check", .project_id = inserted->id, .payload = payload}, now);
        EXPECT_TRUE(job);
        return job->id;
    }

    storage::JobRow read_job(std::int64_t id) {
        const auto db_path = data_dir() / "vorlaquin.db";
        auto db = storage::open_and_migrate(*storage::Connection::open(db_path), db_path);
        EXPECT_TRUE(db);
        auto conn = db->writer->lock();
        auto row = storage::read_job(**conn, id);
        EXPECT_TRUE(row);
        return row ? *row : storage::JobRow{};
    }
};

TEST_F(QuitRun, SigtermEndsWithoutWaitingForABodyThatIgnoresItsToken) {
    const auto id = seed_check_job();
    const std::string started = "stuck job body started job=" + std::to_string(id);
    {
        Program program(tmp.path(), "first", env(), stuck_program);
        ASSERT_TRUE(program.spawned());
        ASSERT_TRUE(program.wait_for_output(started)) << program.out() << program.err();
        program.signal(SIGTERM);
        // The body never ends: only a quit that does not wait for it gets here.
        EXPECT_EQ(program.wait_exit(), 0) << program.err();
        EXPECT_NE(program.out().find("quitting without waiting for running work"),
                  std::string::npos)
            << program.out();
    }
    EXPECT_EQ(read_job(id).state, storage::JobState::running);

    Program again(tmp.path(), "again", env(), stuck_program);
    ASSERT_TRUE(again.spawned());
    ASSERT_TRUE(again.wait_for_output("requeued interrupted jobs n=1")) << again.out();
    ASSERT_TRUE(again.wait_for_output(started)) << again.out() << again.err();
    again.signal(SIGTERM);
    EXPECT_EQ(again.wait_exit(), 0) << again.err();
}

TEST_F(QuitRun, ASecondStopDuringTheGraceEndsAtOnce) {
    const auto id = seed_check_job();
    // A grace far longer than the test waits for the exit.
    Program program(tmp.path(), "twice", env(), stuck_program, {"3600000"});
    ASSERT_TRUE(program.spawned());
    ASSERT_TRUE(program.wait_for_output("stuck job body started job=" + std::to_string(id)))
        << program.out() << program.err();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.wait_for_output("stop requested signal=SIGTERM")) << program.out();
    program.signal(SIGINT);
    EXPECT_EQ(program.wait_exit(), 0) << program.err();
    EXPECT_NE(program.out().find("stop requested again signal=SIGINT"), std::string::npos)
        << program.out();
}

TEST_F(ProgramRun, AnEmptyConfigFileStopsTheStartWithStatusOne) {
    fs::create_directories(data_dir());
    std::ofstream(data_dir() / "config.json") << "";
    Program program(tmp.path(), "bad-config", env());
    ASSERT_TRUE(program.spawned());
    EXPECT_EQ(program.wait_exit(), 1) << program.err();
    const std::string expected =
        "Vorlaquin could not start.\n\ncannot read " + (data_dir() / "config.json").string() + ": ";
    EXPECT_NE(program.err().find(expected), std::string::npos) << program.err();
    EXPECT_NE(program.err().find("line 1, column 1"), std::string::npos) << program.err();
    EXPECT_NE(program.out().find("error vorlaquin_desktop_lib: startup failed error=cannot read"),
              std::string::npos)
        << program.out();
}

TEST_F(ProgramRun, ASecondLaunchHandsOverAndExits) {
    Program first(tmp.path(), "first", env());
    ASSERT_TRUE(first.spawned());
    ASSERT_TRUE(first.wait_for_output("starting")) << first.out() << first.err();
    ASSERT_TRUE(fs::exists(data_dir() / "instance.sock"));

    Program second(tmp.path(), "second", env());
    ASSERT_TRUE(second.spawned());
    EXPECT_EQ(second.wait_exit(), 0) << second.err();
    EXPECT_NE(second.out().find("handed over to the running instance"), std::string::npos);
    EXPECT_EQ(second.out().find("starting"), std::string::npos) << second.out();
    EXPECT_TRUE(first.wait_for_output("no window to show"));
    EXPECT_FALSE(first.exited());

    first.signal(SIGINT);
    EXPECT_EQ(first.wait_exit(), 0) << first.err();
    EXPECT_FALSE(fs::exists(data_dir() / "instance.sock"));
}

// The page's side of the built program without a display: the printed launch URL, the session
// cookie, the security policy, the refusals of strangers and a `dispatch` whose change reaches
// the event stream.
TEST_F(ProgramRun, ServesThePageToTheLaunchedBrowserOnly) {
    using testing::EventStream;
    using testing::http_request;
    Program program(tmp.path(), "host", env());
    ASSERT_TRUE(program.spawned());
    ASSERT_TRUE(program.wait_for_output("Open Vorlaquin: http://127.0.0.1:"))
        << program.out() << program.err();
    const std::string out = program.out();
    const auto start = out.find("Open Vorlaquin: ") + 16;
    const std::string url = out.substr(start, out.find('\n', start) - start);
    const auto colon = url.rfind(':');
    const auto slash = url.find('/', colon);
    const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1, slash - colon)));
    const std::string launch = url.substr(slash);
    ASSERT_TRUE(launch.starts_with("/launch/")) << url;
    const std::string own = "http://127.0.0.1:" + std::to_string(port);

    // No session yet: the page itself is refused.
    EXPECT_EQ(http_request(port, "GET", "/").status, 403u);

    const auto launched = http_request(port, "GET", launch);
    ASSERT_EQ(launched.status, 303u);
    EXPECT_EQ(launched.header("location"), "/");
    const std::string set_cookie = launched.header("set-cookie").value_or("");
    EXPECT_NE(set_cookie.find("HttpOnly"), std::string::npos) << set_cookie;
    EXPECT_NE(set_cookie.find("SameSite=Strict"), std::string::npos) << set_cookie;
    const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
    ASSERT_TRUE(cookie.starts_with("vorlaquin_session=")) << cookie;
    // The launch URL works once.
    EXPECT_EQ(http_request(port, "GET", launch).status, 403u);

    const testing::Headers session = {{"Cookie", cookie}};
    const auto page = http_request(port, "GET", "/", session);
    ASSERT_EQ(page.status, 200u);
    EXPECT_NE(page.body.find("<div id=\"root\"></div>"), std::string::npos);
    const std::string csp = page.header("content-security-policy").value_or("");
    EXPECT_NE(csp.find("script-src 'self' 'sha256-"), std::string::npos) << csp;
    EXPECT_NE(csp.find("connect-src ipc: http://ipc.localhost 'self'"), std::string::npos) << csp;

    const testing::Headers strangers[] = {
        {{"Cookie", cookie}, {"Host", "evil.example"}},
        {{"Cookie", cookie}, {"Origin", "http://evil.example"}},
        {{"Cookie", "vorlaquin_session=guess"}},
    };
    for (const auto& headers : strangers) {
        EXPECT_EQ(http_request(port, "GET", "/", headers).status, 403u);
        EXPECT_EQ(http_request(port, "POST", "/ipc/dispatch", headers,
                               R"({"action":{"type":"folder.create","name":"X"}})")
                      .status,
                  403u);
    }

    testing::Headers call = session;
    call.emplace_back("Origin", own);
    call.emplace_back("Content-Type", "application/json");
    const auto acl = http_request(port, "POST", "/ipc/Get_Board", call, R"({"projectId":"1"})");
    EXPECT_EQ(acl.status, 403u);
    EXPECT_EQ(acl.body, "\"Command Get_Board not allowed by ACL\"");

    EventStream events(port, session);
    ASSERT_EQ(events.status(), 200u);
    ASSERT_TRUE(events.wait_for(": connected", deadline_after));
    const auto created = http_request(port, "POST", "/ipc/dispatch", call,
                                      R"({"action":{"type":"folder.create","name":"Games"}})");
    EXPECT_EQ(created.status, 200u) << created.body;
    EXPECT_EQ(created.body, "null");
    EXPECT_TRUE(events.wait_for("event: state://changed\ndata: ", deadline_after))
        << events.received();
    const auto missing = http_request(port, "POST", "/ipc/get_board", call, R"({"projectId":"1"})");
    EXPECT_EQ(missing.status, 400u);
    EXPECT_EQ(missing.body, R"({"code":"not_found","message":"project 1 not found"})");
    const auto snapshot = http_request(port, "POST", "/ipc/get_snapshot", call, "{}");
    EXPECT_EQ(snapshot.status, 200u) << snapshot.body;
    EXPECT_TRUE(snapshot.body.starts_with(R"({"projects":[],"folders":[{"id":")")) << snapshot.body;

    // The bodies built so far answer through the engine and the blocking pool.
    const auto calls = http_request(port, "POST", "/ipc/ai_calls", call, "{}");
    EXPECT_EQ(calls.status, 200u) << calls.body;
    EXPECT_TRUE(calls.body.starts_with(R"({"calls":[],"totals":[])")) << calls.body;
    const auto keys = http_request(port, "POST", "/ipc/find_asc_keys", call, "{}");
    EXPECT_EQ(keys.status, 200u) << keys.body;
    EXPECT_EQ(keys.body, "[]");
    const auto consoles = http_request(port, "POST", "/ipc/console_accounts", call, "{}");
    EXPECT_EQ(consoles.status, 200u) << consoles.body;
    EXPECT_EQ(consoles.body, "[]");
    const auto apps =
        http_request(port, "POST", "/ipc/console_apps", call, R"({"store":"google"})");
    EXPECT_EQ(apps.status, 200u) << apps.body;
    EXPECT_EQ(apps.body, "[]");

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << program.err();
    // The launch token appears on the one line that shows the URL, never in a log line.
    EXPECT_EQ(count_of(program.out(), launch.substr(8)), 1u) << program.out();
    EXPECT_EQ(program.out().find(cookie.substr(18)), std::string::npos);
}

// A page session of a running program: its port, the session cookie and the headers of a call.
struct PageSession {
    std::uint16_t port = 0;
    testing::Headers session;
    testing::Headers call;
};

std::optional<PageSession> open_page_session(const Program& program) {
    if (!program.wait_for_output("Open Vorlaquin: http://127.0.0.1:")) return std::nullopt;
    const std::string out = program.out();
    const auto start = out.find("Open Vorlaquin: ") + 16;
    const std::string url = out.substr(start, out.find('\n', start) - start);
    const auto colon = url.rfind(':');
    const auto slash = url.find('/', colon);
    PageSession page;
    page.port = static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1, slash - colon)));
    const auto launched = testing::http_request(page.port, "GET", url.substr(slash));
    const std::string set_cookie = launched.header("set-cookie").value_or("");
    page.session = {{"Cookie", set_cookie.substr(0, set_cookie.find(';'))}};
    page.call = page.session;
    page.call.emplace_back("Origin", "http://127.0.0.1:" + std::to_string(page.port));
    page.call.emplace_back("Content-Type", "application/json");
    return page;
}

TEST_F(ProgramRun, DispatchSavesSettingsAndAnnouncesOnlyWhatSucceeded) {
    using testing::http_request;
    Program program(tmp.path(), "settings", env());
    ASSERT_TRUE(program.spawned());
    const auto page = open_page_session(program);
    ASSERT_TRUE(page) << program.out() << program.err();
    testing::EventStream events(page->port, page->session);
    ASSERT_TRUE(events.wait_for(": connected", deadline_after));

    const std::string changed = "event: state://changed\ndata: {\"projectIds\":null}\n";
    const auto saved = http_request(
        page->port, "POST", "/ipc/dispatch", page->call,
        R"({"action":{"type":"settings.save","settings":{"onboarded":true,"theme":"dark"}}})");
    EXPECT_EQ(saved.status, 200u) << saved.body;
    EXPECT_EQ(saved.body, "null");
    EXPECT_TRUE(events.wait_for(changed, deadline_after)) << events.received();

    const auto no_action =
        http_request(page->port, "POST", "/ipc/dispatch", page->call, R"({"action":null})");
    EXPECT_EQ(no_action.body, R"({"code":"invalid_input","message":"\"action\" is required"})");
    const auto not_object = http_request(page->port, "POST", "/ipc/dispatch", page->call,
                                         R"({"action":{"type":"settings.save","settings":[]}})");
    EXPECT_EQ(not_object.body,
              R"({"code":"invalid_input","message":"settings must be an object"})");
    // A later success is the second announcement: the refusals sent none.
    const auto cleared = http_request(page->port, "POST", "/ipc/dispatch", page->call,
                                      R"({"action":{"type":"jobs.clear"}})");
    EXPECT_EQ(cleared.body, "null");
    const auto deadline = std::chrono::steady_clock::now() + deadline_after;
    while (count_of(events.received(), changed) < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        events.wait_for("\x01", 100ms);  // reads whatever arrives meanwhile
    }
    EXPECT_EQ(count_of(events.received(), "event: state://changed"), 2u) << events.received();

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << program.err();
    auto conn = storage::Connection::open(data_dir() / "vorlaquin.db");
    ASSERT_TRUE(conn);
    const auto settings = engine::read_settings(*conn);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->onboarded);
    EXPECT_EQ(settings->theme, engine::Theme::dark);
}

TEST_F(ProgramRun, MethodsOnTheBridgeSocketListsTheDeclaredActions) {
    Program program(tmp.path(), "methods", env());
    ASSERT_TRUE(program.spawned());
    ASSERT_TRUE(program.wait_for_output("MCP bridge server listening"))
        << program.out() << program.err();
    const std::string token = read_file(data_dir() / "mcp.token");
    ASSERT_FALSE(token.empty());
    testkit::IpcClient client((data_dir() / "mcp.sock").string());
    ASSERT_TRUE(client.connected());
    client.send_line(nlohmann::json{{"id", 1}, {"method", "auth"}, {"params", {{"token", token}}}}
                         .dump());
    const auto authed = client.read_line();
    ASSERT_TRUE(authed);
    EXPECT_EQ(nlohmann::json::parse(*authed)["result"]["ok"], true) << *authed;
    client.send_line(R"({"id":2,"method":"methods"})");
    const auto answer = client.read_line();
    ASSERT_TRUE(answer);
    const auto actions = nlohmann::json::parse(*answer)["result"]["actions"];
    ASSERT_EQ(actions.size(), std::size(engine::kActionNames)) << *answer;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i], engine::kActionNames[i]);
    }

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << program.err();
}

}  // namespace
}  // namespace vorlaquin::desktop
