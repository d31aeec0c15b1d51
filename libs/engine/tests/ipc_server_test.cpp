// The local IPC server end to end over a real Unix socket in a temporary data folder: the endpoint
// files, the line protocol, the connection rules and the router.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/ipc/listen.hpp"
#include "vorlaquin/engine/ipc/protocol.hpp"
#include "vorlaquin/engine/ipc/router.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/testkit/ipc_client.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::engine::testing {
namespace {

using IpcJson = nlohmann::json;

unsigned ipc_mode_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string ipc_file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

IpcJson ipc_parse(const std::optional<std::string>& line) {
    EXPECT_TRUE(line.has_value());
    return line ? IpcJson::parse(*line) : IpcJson();
}

// A socket bound at `path` that listens, standing for another program's server.
struct IpcOtherListener {
    explicit IpcOtherListener(const std::string& path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
    }
    ~IpcOtherListener() { ::close(fd); }
    int fd = -1;
};

class IpcServerTest : public EngineFixture {
  protected:
    void configure(EngineConfig& config) override { config.data_dir = dir_.path() / "data"; }

    void TearDown() override { stop(); }

    std::filesystem::path data() const { return dir_.path() / "data"; }
    std::string sock() const { return (data() / "mcp.sock").string(); }

    void start(ipc::ConnectionLimits limits = {}) {
        auto server = ipc::start_ipc_server(engine_, runtime_, limits);
        ASSERT_TRUE(server.has_value()) << server.error().message;
        server_ = std::move(*server);
    }

    void stop() {
        if (!server_) return;
        server_->shutdown.request_stop();
        server_.reset();
        // The listener cleans up on its own thread.
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (std::filesystem::exists(sock()) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string token() const { return ipc_file_text(data() / "mcp.token"); }

    std::unique_ptr<testkit::IpcClient> authed_client() {
        auto client = std::make_unique<testkit::IpcClient>(sock());
        EXPECT_TRUE(client->connected());
        client->send_line(IpcJson{{"id", 0}, {"method", "auth"}, {"params", {{"token", token()}}}}
                              .dump());
        EXPECT_EQ(ipc_parse(client->read_line())["result"], (IpcJson{{"ok", true}}));
        return client;
    }

    testkit::TempDir dir_;
    Runtime runtime_{2};
    std::optional<ipc::IpcServer> server_;
};

TEST(IpcProtocolTest, ReadsTheRequestFormsAndRefusesTheOthers) {
    struct Case {
        std::string line;
        bool ok;
        std::string method;
    };
    const std::string deep_ok = "{\"method\":\"m\",\"params\":" + std::string(126, '[') +
                                std::string(126, ']') + "}";
    const std::string deep_bad = "{\"method\":\"m\",\"params\":" + std::string(127, '[') +
                                 std::string(127, ']') + "}";
    const std::vector<Case> cases = {
        {R"([7,"ping"])", true, "ping"},
        {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", true, "ping"},
        {R"({"id":1,"method":"ping"}   )", true, "ping"},
        {R"({"id":1})", false, ""},
        {R"({"id":1,"id":2,"method":"ping"})", false, ""},
        {R"({"method":"a","method":"b"})", false, ""},
        {R"([7])", false, ""},
        {R"([{"id":1,"method":"ping"}])", false, ""},
        {R"([1,"a",null,4])", false, ""},
        {R"({"id":1,"method":"ping"} x)", false, ""},
        {R"("ping")", false, ""},
        {deep_ok, true, "m"},
        {deep_bad, false, ""},
    };
    for (const auto& c : cases) {
        auto got = ipc::read_request(c.line);
        EXPECT_EQ(got.has_value(), c.ok) << c.line.substr(0, 60);
        if (got && c.ok) {
            EXPECT_EQ(got->method, c.method);
        }
    }
}

TEST(IpcProtocolTest, FaultTextsGivePlaceButNeverTheBytesRead) {
    auto got = ipc::read_request(R"({"method":"auth","params":{"token":"s3cr3tvalue}})");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().find("s3cr3t"), std::string::npos) << got.error();
    EXPECT_NE(got.error().find("line 1 column"), std::string::npos) << got.error();
    auto bad_literal = ipc::read_request("{\"method\":tokenABC}");
    ASSERT_FALSE(bad_literal.has_value());
    EXPECT_EQ(bad_literal.error().find("tokenABC"), std::string::npos) << bad_literal.error();
}

TEST(IpcProtocolTest, KeepsIdNumbersAndWritesEscapesAndMemberOrder) {
    for (const std::string id : {"1.5", "1.0", "7", "\"7\"", "-3"}) {
        auto got = ipc::read_request("{\"id\":" + id + ",\"method\":\"ping\"}");
        ASSERT_TRUE(got.has_value());
        const auto text = ipc::encode_response({got->id, IpcJson(nullptr)});
        EXPECT_EQ(text, "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"result\":null}");
    }
    EXPECT_EQ(ipc::encode_response({IpcJson(1), IpcJson("a\nb\tc\x01 é")}),
              "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":\"a\\nb\\tc\\u0001 é\"}");
    ApiError error = api_error("not_found", "gone");
    error.action = ErrorAction::setup_ai;
    EXPECT_EQ(ipc::encode_api_error_response(IpcJson(nullptr), error),
              "{\"jsonrpc\":\"2.0\",\"id\":null,\"error\":{\"code\":-32000,\"message\":\"gone\","
              "\"data\":{\"code\":\"not_found\",\"message\":\"gone\",\"action\":\"setup_ai\"}}}");
    EXPECT_EQ(ipc::encode_notification("state://changed", IpcJson{{"b", 1}, {"a", 2}}),
              "{\"jsonrpc\":\"2.0\",\"method\":\"event\",\"params\":{\"channel\":"
              "\"state://changed\",\"payload\":{\"a\":2,\"b\":1}}}");
    EXPECT_EQ(ipc::trim_line("\xE2\x80\x83 {} \r\n"), "{}");
}

TEST(IpcProtocolTest, TokensMatchOnlyWhenEqualAndNotEmpty) {
    EXPECT_TRUE(ipc::tokens_match("abc", "abc"));
    EXPECT_FALSE(ipc::tokens_match("abc", "abd"));
    EXPECT_FALSE(ipc::tokens_match("abc", "abcd"));
    EXPECT_FALSE(ipc::tokens_match("", ""));
}

TEST_F(IpcServerTest, PublishesPrivateFilesAndRemovesThemAtStop) {
    start();
    EXPECT_EQ(ipc_mode_of(data()), 0700u);
    EXPECT_EQ(ipc_mode_of(sock()), 0600u);
    EXPECT_EQ(ipc_mode_of(data() / "mcp.token"), 0600u);
    const auto first = token();
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    stop();
    EXPECT_FALSE(std::filesystem::exists(sock()));
    // The token goes after the socket, on the listener's thread.
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::filesystem::exists(data() / "mcp.token") &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(std::filesystem::exists(data() / "mcp.token"));
    start();
    EXPECT_NE(token(), first);
}

TEST_F(IpcServerTest, ReplacesAStaleSocketARegularFileAndAPlantedTokenLink) {
    std::filesystem::create_directories(data());
    {
        IpcOtherListener stale(sock());
    }  // closed: the socket file stays, nobody listens
    const auto victim = dir_.path() / "victim";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, data() / "mcp.token");
    start();
    EXPECT_EQ(ipc_file_text(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(data() / "mcp.token"));
    EXPECT_EQ(token().size(), 64u);
    stop();
    std::ofstream(sock()) << "plain file";
    start();
    testkit::IpcClient client(sock());
    EXPECT_TRUE(client.connected());
}

TEST_F(IpcServerTest, AFolderAtTheEndpointFailsAndALiveListenerIsAConflict) {
    std::filesystem::create_directories(std::filesystem::path(sock()));
    auto folder = ipc::start_ipc_server(engine_, runtime_);
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().code, "internal");
    std::filesystem::remove(sock());

    IpcOtherListener other(sock());
    std::ofstream(data() / "mcp.token") << "theirs";
    const auto before = clock_->monotonic();
    auto busy = ipc::start_ipc_server(engine_, runtime_);
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error().code, "conflict");
    EXPECT_NE(busy.error().message.find(sock()), std::string::npos);
    EXPECT_GE(clock_->monotonic() - before, std::chrono::seconds(3));
    EXPECT_EQ(token(), "theirs");
}

TEST_F(IpcServerTest, StopLeavesATokenAnotherServerRewrote) {
    start();
    std::ofstream(data() / "mcp.token", std::ios::trunc) << "newer";
    stop();
    EXPECT_EQ(token(), "newer");
}

TEST_F(IpcServerTest, PingParseErrorsAndAuthBeforeOtherMethods) {
    start();
    testkit::IpcClient client(sock());
    client.send_line(R"([7,"ping"])");
    EXPECT_EQ(ipc_parse(client.read_line()),
              (IpcJson{{"jsonrpc", "2.0"}, {"id", 7}, {"result", {{"ok", true}, {"version", "0.10.0"}}}}));
    client.send_line(R"({"id":1})");
    auto parse_error = ipc_parse(client.read_line());
    EXPECT_EQ(parse_error["error"]["code"], -32700);
    EXPECT_TRUE(parse_error["id"].is_null());
    client.send_line(R"({"id":1,"id":2,"method":"ping"})");
    EXPECT_EQ(ipc_parse(client.read_line())["error"]["code"], -32700);
    client.send_line("   ");
    client.send_line("{\"id\":3,\"method\":\"methods\"}\r");
    auto refused = ipc_parse(client.read_line());
    EXPECT_EQ(refused["id"], 3);
    EXPECT_EQ(refused["error"]["data"]["code"], "unauthorized");
    EXPECT_EQ(refused["error"]["message"], "send auth with the token from mcp.token first");
    client.send_line(R"({"id":4,"method":"auth","params":{"token":5}})");
    EXPECT_EQ(ipc_parse(client.read_line())["error"]["message"], "bad token");
}

TEST_F(IpcServerTest, RouterAnswersMethodsParamsAndUnknownNames) {
    start();
    auto client = authed_client();
    client->send_line(R"({"id":1,"method":"methods"})");
    const auto methods = ipc_parse(client->read_line())["result"];
    EXPECT_EQ(methods["commands"].size(), 42u);
    EXPECT_EQ(methods["commands"].back(), "dispatch");
    EXPECT_EQ(methods["helpers"], (IpcJson{"ping", "auth", "wait", "subscribe", "methods"}));
    EXPECT_FALSE(methods["actions"].empty());

    struct Case {
        std::string line;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"({"id":2,"method":"project.add","params":[]})", "invalid_input",
         "params must be an object"},
        {R"({"id":3,"method":"get_board"})", "invalid_input",
         R"(param "projectId": invalid type: null, expected a string)"},
        {R"({"id":4,"method":"get_baord"})", "not_found", R"(unknown method "get_baord")"},
        {R"({"id":6,"method":"get_term","params":{"projectId":"1","market":"us"}})",
         "invalid_input", R"(param "keywordId": invalid type: null, expected a string)"},
        {R"({"id":7,"method":"get_term","params":{"projectId":"404","keywordId":"1","market":"us"}})",
         "not_found", ""},
        {R"({"id":8,"method":"get_search_terms","params":{"projectId":"404"}})", "not_found", ""},
        {R"({"id":5,"method":"dispatch","params":{"action":{"type":"settings.save","settings":{"autoUpdate":true}}}})",
         "not_approved", ""},
    };
    for (const auto& c : cases) {
        client->send_line(c.line);
        const auto reply = ipc_parse(client->read_line());
        EXPECT_EQ(reply["error"]["data"]["code"], c.code) << reply.dump();
        if (!c.message.empty()) {
            EXPECT_EQ(reply["error"]["message"], c.message) << c.line;
        }
    }
    // Served by the engine's query table rather than waiting.
    client->send_line(R"({"id":9,"method":"volume_calibration"})");
    const auto calibration = ipc_parse(client->read_line());
    EXPECT_TRUE(calibration.contains("result")) << calibration.dump();
}

TEST_F(IpcServerTest, DottedCommandsRunAndSubscribersGetEvents) {
    start();
    auto client = authed_client();
    client->send_line(R"({"id":1,"method":"subscribe"})");
    EXPECT_EQ(ipc_parse(client->read_line())["result"], (IpcJson{{"ok", true}}));
    client->send_line(R"({"id":2,"method":"folder.create","params":{"name":"Games","type":"project.remove"}})");
    bool answered = false;
    bool event_seen = false;
    for (int i = 0; i < 6 && !(answered && event_seen); ++i) {
        const auto line = ipc_parse(client->read_line());
        if (line.value("method", "") == "event" &&
            line["params"]["channel"] == "state://changed") {
            event_seen = true;
        }
        if (line.contains("id") && line["id"] == 2) {
            EXPECT_TRUE(line["result"].is_null()) << line.dump();
            answered = true;
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(event_seen);
}

TEST_F(IpcServerTest, LineLimitClosesTheConnection) {
    start();
    testkit::IpcClient exact(sock());
    std::string line(ipc::kMaxLineBytes - 1, ' ');
    line.replace(0, 15, R"([1,"ping",null])");
    exact.send_raw(line + "\n");
    EXPECT_EQ(ipc_parse(exact.read_line())["id"], 1);

    testkit::IpcClient over(sock());
    over.send_raw(std::string(ipc::kMaxLineBytes, ' ') + "\n");
    auto reply = ipc_parse(over.read_line());
    EXPECT_EQ(reply["error"], (IpcJson{{"code", -32600}, {"message", "request too large"}}));
    EXPECT_TRUE(over.closed_by_server());
}

TEST_F(IpcServerTest, InvalidUtf8ClosesWithoutReply) {
    start();
    testkit::IpcClient client(sock());
    client.send_raw("[1,\"ping\",\"\xff\"]\n");
    EXPECT_FALSE(client.read_line().has_value());
    EXPECT_TRUE(client.closed_by_server());
}

TEST_F(IpcServerTest, SilentClientGetsTheAuthTimeoutNotice) {
    start();
    testkit::IpcClient client(sock());
    client.send_line(R"([1,"ping"])");
    ASSERT_TRUE(client.read_line().has_value());
    clock_->advance(std::chrono::seconds(10));
    const auto notice = ipc_parse(client.read_line());
    EXPECT_TRUE(notice["id"].is_null());
    EXPECT_EQ(notice["error"]["code"], -32000);
    EXPECT_EQ(notice["error"]["data"]["code"], "unauthorized");
    EXPECT_EQ(notice["error"]["message"], std::string(ipc::kAuthTimeoutMessage));
    EXPECT_TRUE(client.closed_by_server());

    auto authed = authed_client();
    clock_->advance(std::chrono::minutes(5));
    authed->send_line(R"([2,"ping"])");
    EXPECT_EQ(ipc_parse(authed->read_line())["id"], 2);
}

TEST_F(IpcServerTest, QueryClosuresAnswerThroughTheirViewsOrSayTheyAreNotThereYet) {
    start();
    auto client = authed_client();
    const auto project = add_project("Notes", "1");
    struct Case {
        std::string line;
        std::string code;  // "" for a result
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"({"id":1,"method":"get_board","params":{"projectId":")" + std::to_string(project) +
             "\"}}",
         "", ""},
        {R"({"id":2,"method":"list_listing_changes"})", "", ""},
        {R"({"id":3,"method":"console_accounts","params":[1]})", "", ""},
        {R"({"id":4,"method":"list_alerts"})", "unsupported", "list_alerts is not available yet"},
        {R"({"id":5,"method":"get_public_reviews","params":{"store":"Apple"}})", "invalid_input",
         ""},
        {R"({"id":6,"method":"export_data","params":{"projectId":"1","what":"keywords","format":"csv"}})",
         "unsupported", "export_data is not available yet"},
    };
    for (const auto& c : cases) {
        client->send_line(c.line);
        const auto reply = ipc_parse(client->read_line());
        if (c.code.empty()) {
            EXPECT_TRUE(reply.contains("result")) << c.line << " -> " << reply.dump();
            continue;
        }
        EXPECT_EQ(reply["error"]["data"]["code"], c.code) << reply.dump();
        if (!c.message.empty()) {
            EXPECT_EQ(reply["error"]["message"], c.message);
        }
    }
}

TEST_F(IpcServerTest, AThirtyThirdClientWaitsForOneOfThirtyTwo) {
    start();
    std::vector<std::unique_ptr<testkit::IpcClient>> held;
    for (std::size_t i = 0; i < ipc::kMaxConnections; ++i) {
        held.push_back(std::make_unique<testkit::IpcClient>(sock()));
        held.back()->send_line(R"([1,"ping"])");
        ASSERT_TRUE(held.back()->read_line().has_value()) << i;
    }
    testkit::IpcClient extra(sock());
    ASSERT_TRUE(extra.connected());  // waits in the listen queue
    extra.send_line(R"([33,"ping"])");
    EXPECT_FALSE(extra.read_line(std::chrono::milliseconds(300)).has_value());
    held.front().reset();
    EXPECT_EQ(ipc_parse(extra.read_line())["id"], 33);
}

TEST_F(IpcServerTest, AClientThatStopsReadingIsDroppedAfterTheGrace) {
    testkit::LogCapture logs;
    ipc::ConnectionLimits limits;
    limits.close_grace = std::chrono::milliseconds(50);
    start(limits);
    testkit::IpcClient client(sock());
    // Answers far larger than the socket's buffer, so the writer is stuck while nobody reads.
    const std::string big_id(256 * 1024, 'x');
    constexpr int kAsked = 20;
    for (int i = 0; i < kAsked; ++i) {
        client.send_line(IpcJson{{"id", big_id}, {"method", "ping"}}.dump());
    }
    client.finish_sending();
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (logs.with_message("ipc client stopped reading; dropping the connection").empty() &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(logs.with_message("ipc client stopped reading; dropping the connection").empty());
    int answered = 0;
    while (auto line = client.read_line()) {
        if (line->size() > big_id.size()) ++answered;
    }
    EXPECT_LT(answered, kAsked);  // the queued answers were dropped with the connection
    EXPECT_TRUE(client.closed_by_server());
}

TEST_F(IpcServerTest, AFailedWriteEndsTheReadLoop) {
    start();
    auto client = authed_client();
    client->stop_receiving();
    client->send_line(R"([1,"ping"])");  // its answer cannot be written
    // The server stops reading and closes: blank lines, which it would skip, soon fail to send.
    bool refused = false;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!refused && std::chrono::steady_clock::now() < until) {
        refused = !client->send_raw("\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(refused);
}

// A clock whose sleeps hold until the test lets them go, one by one or all at once; each sleep
// that ends moves time on by its length.
class IpcGateClock final : public Clock {
  public:
    UtcTime now() const override {
        std::lock_guard lock(mutex_);
        return wall_;
    }
    MonoTime monotonic() const override {
        std::lock_guard lock(mutex_);
        return mono_;
    }
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        ++sleeping_;
        changed_.notify_all();
        const bool go = changed_.wait(lock, stop, [&] { return open_ || tickets_ > 0; });
        --sleeping_;
        if (!go) return false;
        if (!open_) --tickets_;
        wall_ += duration;
        mono_ += duration;
        changed_.notify_all();
        return true;
    }
    void release_one() {
        std::lock_guard lock(mutex_);
        ++tickets_;
        changed_.notify_all();
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool wait_sleeping(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return sleeping_ == count; });
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    UtcTime wall_{std::chrono::milliseconds{1'700'000'000'000}};
    MonoTime mono_{};
    std::size_t sleeping_ = 0;
    std::size_t tickets_ = 0;
    bool open_ = false;
};

class IpcSlowRequestTest : public IpcServerTest {
  protected:
    void configure(EngineConfig& config) override {
        IpcServerTest::configure(config);
        config.clock_override = gate_;
    }
    void TearDown() override {
        gate_->open();
        IpcServerTest::TearDown();
    }
    std::shared_ptr<IpcGateClock> gate_ = std::make_shared<IpcGateClock>();
};

// Sixteen requests of one connection run at once; the next waits for a free place, and so does
// every line read after it, even a ping.
TEST_F(IpcSlowRequestTest, ASeventeenthRequestWaitsForOneOfSixteen) {
    const auto project = add_project("Notes", "1");
    db([&](storage::Connection& conn) -> storage::StorageResult<void> {
        storage::NewJob job;
        job.kind = "check";
        job.project_id = project;
        VQ_TRY(storage::insert_job(conn, job, gate_->now()));
        return {};
    });
    start();
    auto client = authed_client();
    // Each `wait` sleeps on the clock while the job is queued, until its 20 ms have passed.
    for (int id = 1; id <= 17; ++id) {
        client->send_line(IpcJson{{"id", id}, {"method", "wait"}, {"params", {{"timeoutMs", 20}}}}
                              .dump());
    }
    client->send_line(R"([100,"ping"])");
    ASSERT_TRUE(gate_->wait_sleeping(16));
    EXPECT_FALSE(client->read_line(std::chrono::milliseconds(300)).has_value());

    // One sleep let go answers one of the sixteen; its place goes to the seventeenth, not the ping.
    std::set<int> answered;
    auto answer_one_turn = [&] {
        gate_->release_one();
        const auto line = ipc_parse(client->read_line());
        if (!line.is_null()) answered.insert(line["id"].get<int>());
    };
    answer_one_turn();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_LE(*answered.begin(), 16);
    EXPECT_TRUE(gate_->wait_sleeping(16));  // the seventeenth has taken the free place
    EXPECT_FALSE(client->read_line(std::chrono::milliseconds(300)).has_value());

    // The next freed place goes to the ping, which answers at once.
    answer_one_turn();
    EXPECT_EQ(answered.size(), 2u);
    EXPECT_EQ(ipc_parse(client->read_line())["id"], 100);

    gate_->open();
    while (answered.size() < 17) {
        const auto line = ipc_parse(client->read_line());
        if (line.is_null()) break;
        EXPECT_EQ(line["result"]["idle"], false);
        answered.insert(line["id"].get<int>());
    }
    EXPECT_EQ(answered.size(), 17u);
}

}  // namespace
}  // namespace vorlaquin::engine::testing
