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
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/wire/action_kind.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"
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

TEST_F(ProgramRun, McpOverHttpServesTheToolsWithTheStatusTokenUntilRotated) {
    using testing::http_request;
    Program program(tmp.path(), "mcp_http", env());
    ASSERT_TRUE(program.spawned());
    const auto page = open_page_session(program);
    ASSERT_TRUE(page) << program.out() << program.err();

    const auto enabled = http_request(page->port, "POST", "/ipc/dispatch", page->call,
                                      R"({"action":{"type":"mcp.http.set","enabled":true}})");
    ASSERT_EQ(enabled.body, "null") << program.err();
    const auto status_reply =
        http_request(page->port, "POST", "/ipc/mcp_http_status", page->call, "{}");
    const auto status = nlohmann::json::parse(status_reply.body);
    ASSERT_EQ(status["running"], true) << status_reply.body;
    const auto port = status["port"].get<std::uint16_t>();
    const std::string token = status["token"].get<std::string>();
    EXPECT_EQ(status["url"], "http://127.0.0.1:" + std::to_string(port) + "/mcp");

    auto post = [&](const std::string& bearer, const nlohmann::json& message) {
        return http_request(port, "POST", "/mcp",
                            {{"Authorization", "Bearer " + bearer},
                             {"Content-Type", "application/json"}},
                            message.dump());
    };
    const auto initialized = post(token, {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                                          {"params", {{"protocolVersion", "2025-06-18"},
                                                      {"capabilities", nlohmann::json::object()},
                                                      {"clientInfo", {{"name", "t"}, {"version", "1"}}}}}});
    EXPECT_EQ(initialized.status, 200u) << initialized.body;
    const auto listed = post(token, {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}});
    ASSERT_EQ(listed.status, 200u) << listed.body;
    bool has_overview = false;
    const auto tools = nlohmann::json::parse(listed.body);
    for (const auto& tool : tools["result"]["tools"]) {
        if (tool["name"] == "get_overview") has_overview = true;
    }
    EXPECT_TRUE(has_overview) << listed.body;
    // The call goes on through mcp.sock to this app; its answer is a tool result either way.
    const auto called = post(token, {{"jsonrpc", "2.0"}, {"id", 3}, {"method", "tools/call"},
                                     {"params", {{"name", "get_overview"},
                                                 {"arguments", nlohmann::json::object()}}}});
    ASSERT_EQ(called.status, 200u) << called.body;
    EXPECT_TRUE(nlohmann::json::parse(called.body).contains("result")) << called.body;

    const auto rotated = http_request(page->port, "POST", "/ipc/dispatch", page->call,
                                      R"({"action":{"type":"mcp.http.rotate"}})");
    ASSERT_EQ(rotated.body, "null");
    EXPECT_EQ(post(token, {{"jsonrpc", "2.0"}, {"id", 4}, {"method", "ping"}}).status, 401u);
    const auto renewed = nlohmann::json::parse(
        http_request(page->port, "POST", "/ipc/mcp_http_status", page->call, "{}").body);
    EXPECT_EQ(post(renewed["token"].get<std::string>(),
                   {{"jsonrpc", "2.0"}, {"id", 5}, {"method", "ping"}})
                  .status,
              200u);

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << program.err();
    for (const std::string& secret : {token, renewed["token"].get<std::string>()}) {
        EXPECT_EQ(program.out().find(secret), std::string::npos);
        EXPECT_EQ(program.err().find(secret), std::string::npos);
    }
}

// The member names of a JSON object, in the order the answer gives them.
std::vector<std::string> member_names(const nlohmann::ordered_json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

// The window's reads of a project with keywords, over the built program's page host: the start-up
// snapshot, the board and one keyword in one market, each in its result form.
TEST_F(ProgramRun, AnswersTheWindowsQueriesOfAProjectWithKeywords) {
    using nlohmann::ordered_json;
    using testing::http_request;
    fs::create_directories(data_dir());
    const auto db_path = data_dir() / "vorlaquin.db";
    std::int64_t project_id = 0;
    std::int64_t listed_id = 0;
    {
        auto db = storage::open_and_migrate(*storage::Connection::open(db_path), db_path);
        ASSERT_TRUE(db);
        auto conn = db->writer->lock();
        storage::Connection& c = **conn;
        const UtcTime now = std::chrono::time_point_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now());
        auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine,
                                            "Habit Tracker", "us");
        row.store_app_id = "7";
        const auto project = storage::insert_project(c, row, now);
        ASSERT_TRUE(project);
        project_id = project->id;
        ASSERT_TRUE(storage::replace_project_markets(c, project_id, {"us", "de"}));
        const std::pair<const char*, storage::Section> keywords[] = {
            {"habit tracker", storage::Section::listing}, {"streaks", storage::Section::idea}};
        for (const auto& [label, section] : keywords) {
            const auto kw = storage::insert_keyword(c, project_id, label,
                                                    storage::KeywordSource::manual, section, now);
            ASSERT_TRUE(kw);
            if (section == storage::Section::listing) listed_id = kw->id;
            for (const char* country : {"us", "de"}) {
                ASSERT_TRUE(storage::upsert_term(c, kw->id, country, label,
                                                 storage::TermSource::verbatim, now));
            }
        }
        // Yesterday's UTC date is never after the local date, whatever the time zone.
        const Day day = utc_day(now) - std::chrono::days(1);
        std::vector<AppSummary> top;
        for (const char* id : {"3", "7", "9"}) {
            AppSummary app;
            app.id = id;
            app.name = std::string(id) == "7" ? "Habit Tracker" : std::string("Daily ") + id;
            app.rating_count = 120;
            app.rating = 4.25F;
            top.push_back(std::move(app));
        }
        ASSERT_TRUE(storage::upsert_snapshot(c, Store::apple, "us", "habit tracker", day,
                                             {"3", "7", "9"}, top, 40, 30,
                                             day_start(day) + std::chrono::hours(9)));
    }

    // Nothing the program might fetch for the seeded app leaves the machine.
    auto closed = env();
    closed.push_back("VORLAQUIN_PROXY=http://127.0.0.1:9");
    Program program(tmp.path(), "queries", closed);
    ASSERT_TRUE(program.spawned());
    const auto page = open_page_session(program);
    ASSERT_TRUE(page) << program.out() << program.err();
    const std::string project = std::to_string(project_id);

    const auto snapshot = http_request(page->port, "POST", "/ipc/get_snapshot", page->call, "{}");
    ASSERT_EQ(snapshot.status, 200u) << snapshot.body;
    const auto shot = ordered_json::parse(snapshot.body);
    EXPECT_EQ(member_names(shot).front(), "projects");
    ASSERT_EQ(shot.at("projects").size(), 1u);
    const auto& summary = shot.at("projects")[0];
    EXPECT_EQ(summary.size(), 22u);
    EXPECT_EQ(member_names(summary).front(), "id");
    EXPECT_EQ(summary.at("id"), project);
    EXPECT_EQ(summary.at("appId"), "7");
    EXPECT_EQ(summary.at("markets"), ordered_json({"us", "de"}));
    EXPECT_EQ(summary.at("keywordCount"), 2);
    EXPECT_EQ(summary.at("top10Count"), 1);
    EXPECT_EQ(shot.at("jobs"), ordered_json::array());
    EXPECT_EQ(shot.at("settings").at("onboarded"), false);

    const auto board_reply = http_request(page->port, "POST", "/ipc/get_board", page->call,
                                          R"({"projectId":")" + project + R"("})");
    ASSERT_EQ(board_reply.status, 200u) << board_reply.body;
    const auto board = ordered_json::parse(board_reply.body);
    EXPECT_EQ(member_names(board),
              (std::vector<std::string>{"project", "markets", "sections", "competitors",
                                        "competitorsByMarket", "checkedAt", "avoid",
                                        "untrackedWords", "listingCoverage"}));
    EXPECT_EQ(board.at("project"), summary);
    ASSERT_EQ(board.at("markets").size(), 2u);
    EXPECT_EQ(board.at("markets")[0].at("country"), "us");
    EXPECT_EQ(board.at("markets")[1].at("country"), "de");
    const auto& listing = board.at("sections")[0];
    EXPECT_EQ(listing.at("id"), "listing");
    ASSERT_EQ(listing.at("rows").size(), 1u);
    const auto& cells = listing.at("rows")[0].at("cells");
    EXPECT_EQ(member_names(cells), (std::vector<std::string>{"de", "us"}));
    EXPECT_EQ(cells.at("us").at("rank"), 2);
    EXPECT_EQ(cells.at("us").at("checked"), true);
    EXPECT_EQ(cells.at("us").at("history").size(), 1u);
    EXPECT_EQ(cells.at("de").at("verdict"), "unchecked");

    const auto term_reply =
        http_request(page->port, "POST", "/ipc/get_term", page->call,
                     R"({"projectId":")" + project + R"(","keywordId":")" +
                         std::to_string(listed_id) + R"(","market":" US "})");
    ASSERT_EQ(term_reply.status, 200u) << term_reply.body;
    const auto term = ordered_json::parse(term_reply.body);
    EXPECT_EQ(member_names(term),
              (std::vector<std::string>{"projectId", "keywordId", "label", "market", "cell",
                                        "search", "provenance", "top", "competitors",
                                        "checkedAt", "volatility"}));
    EXPECT_EQ(term.at("market").at("country"), "us");
    // The board's cell as the shared builder makes it: the board decorates it with the top five's
    // ratings, and the detail works out the brand search and the listing cover itself.
    auto term_cell = term.at("cell");
    auto board_cell = cells.at("us");
    for (const char* own : {"top5Ratings", "brandSearch", "listingCover"}) {
        term_cell.erase(own);
        board_cell.erase(own);
    }
    EXPECT_EQ(term_cell, board_cell);
    EXPECT_EQ(term.at("search").at("phrase"), "habit tracker");
    EXPECT_EQ(term.at("search").at("resultCount"), 3);
    ASSERT_EQ(term.at("top").size(), 3u);
    EXPECT_EQ(term.at("top")[1].at("isMine"), true);
    EXPECT_EQ(term.at("top")[0].at("app").at("rating").dump(), "4.3");
    ASSERT_EQ(term.at("competitors").size(), 2u);
    EXPECT_EQ(term.at("competitors")[0].at("relation"), "losing_to");
    EXPECT_EQ(term.at("competitors")[1].at("relation"), "ahead_of");
    EXPECT_TRUE(term.at("checkedAt").is_string());
    // Whole numbers of a decimal field keep their point on the wire.
    EXPECT_NE(term_reply.body.find(R"("avgRank":1.0,)"), std::string::npos) << term_reply.body;

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << program.err();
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
