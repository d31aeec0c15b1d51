#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "upload_fixture.hpp"
#include "vorlaquin/console-apple/asset_transfer.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::FakeAsc;

TEST(TransferPollSchedule, DefaultsGiveFortyThreeWaitsOf593Seconds) {
    const auto waits = poll_delays(TransferOptions{});
    ASSERT_EQ(waits.size(), 43u);
    const std::vector<std::chrono::nanoseconds> first = {milliseconds{1500}, milliseconds{2400},
                                                         milliseconds{3840}, milliseconds{6144},
                                                         std::chrono::microseconds{9'830'400}};
    EXPECT_EQ(std::vector(waits.begin(), waits.begin() + 5), first);
    EXPECT_TRUE(std::all_of(waits.begin() + 5, waits.end(),
                            [](auto w) { return w == std::chrono::seconds{15}; }));
    std::chrono::nanoseconds sum{0};
    for (auto w : waits) sum += w;
    EXPECT_EQ(sum, std::chrono::microseconds{593'714'400});
}

TEST(TransferPollSchedule, EmptyWhenTheFirstWaitPassesTheTotalAndBoundedWhenItNeverGrows) {
    TransferOptions options;
    options.poll.first_delay = std::chrono::seconds{700};
    EXPECT_TRUE(poll_delays(options).empty());
    options.poll.first_delay = std::chrono::nanoseconds{0};
    EXPECT_EQ(poll_delays(options).size(), kMaxPollWaits);
}

struct TransferRetryCase {
    const char* name;
    std::uint32_t retries;
    std::vector<AscError> failures;  // the attempts' errors, then success
    bool stop_after_failure;
    std::vector<milliseconds> waits;
    std::size_t attempts;
    bool succeeds;
};

TEST(TransferRetryRule, RepeatsOnlyNetworkServerErrorsAndRateLimits) {
    const AscError network = AscError::of(AscError::Kind::Network, "reset");
    const std::vector<TransferRetryCase> cases = {
        {"no retries", 0, {network}, false, {}, 1, false},
        {"three network errors",
         3,
         {network, network, network},
         false,
         {milliseconds{500}, milliseconds{1000}, milliseconds{2000}},
         4,
         true},
        {"four network errors",
         3,
         {network, network, network, network},
         false,
         {milliseconds{500}, milliseconds{1000}, milliseconds{2000}},
         4,
         false},
        {"not found", 3, {AscError::of(AscError::Kind::NotFound, "x")}, false, {}, 1, false},
        {"denied", 3, {AscError::denied("no")}, false, {}, 1, false},
        {"conflict", 3, {AscError::api("taken", 409)}, false, {}, 1, false},
        {"server error", 3, {AscError::api("busy", 503)}, false, {milliseconds{500}}, 2, true},
        {"long rate limit",
         3,
         {AscError::rate_limited(300)},
         false,
         {milliseconds{60'000}},
         2,
         true},
        {"short rate limit", 3, {AscError::rate_limited(2)}, false, {milliseconds{2000}}, 2, true},
        {"stopped", 3, {network}, true, {}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        TransferOptions options;
        options.retries = c.retries;
        bool failed_once = false;
        if (c.stop_after_failure) options.stop = [&] { return failed_once; };
        std::size_t attempts = 0;
        auto result = with_transfer_retry(options, clock, [&]() -> Result<int, AscError> {
            const std::size_t at = attempts++;
            if (at < c.failures.size()) {
                failed_once = true;
                return unexpected(c.failures[at]);
            }
            return 7;
        });
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(result.has_value(), c.succeeds);
        EXPECT_EQ(clock.sleeps(), c.waits);
    }
}

struct UploadOperationsTest : FakeAsc {
    TransferOptions options;
    json reservation(json operations) {
        return {{"id", "r1"}, {"attributes", {{"uploadOperations", std::move(operations)}}}};
    }
    json op(std::string method, std::string path, std::uint64_t offset, std::uint64_t length,
            json headers = nullptr) {
        json out = {{"method", std::move(method)},
                    {"url", server.base_url() + path},
                    {"offset", offset},
                    {"length", length}};
        if (!headers.is_null()) out["requestHeaders"] = std::move(headers);
        return out;
    }
    std::string run(const json& reserved, std::string_view bytes) {
        auto done = perform_upload_operations(*client, options, reserved, bytes);
        return done ? "ok" : display_asc_error(done.error());
    }
};

TEST_F(UploadOperationsTest, SendsTheRangesWithTheirHeadersButNoCredentials) {
    server.enqueue("PUT", "/up/1", testkit::fake_text(200, ""));
    server.enqueue("PATCH", "/up/2", testkit::fake_text(201, ""));
    const json headers = json::array({{{"name", "Content-Type"}, {"value", "image/png"}},
                                      {{"name", "HOST"}, {"value", "evil.example"}},
                                      {{"name", "content-length"}, {"value", "999"}},
                                      {{"name", "Authorization"}, {"value", "Bearer stolen"}}});
    EXPECT_EQ(
        run(reservation({op("put", "/up/1", 0, 4, headers), op("Patch", "/up/2", 4, 2)}), "abcdef"),
        "ok");
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].body, "abcd");
    EXPECT_EQ(sent[0].header("Content-Type"), "image/png");
    EXPECT_FALSE(sent[0].header("Authorization"));
    EXPECT_NE(sent[0].header("Host"), "evil.example");
    EXPECT_EQ(sent[0].header("Content-Length"), "4");
    EXPECT_EQ(sent[1].method, "PATCH");
    EXPECT_EQ(sent[1].body, "ef");
    EXPECT_FALSE(sent[1].header("Authorization"));
}

TEST_F(UploadOperationsTest, RefusesWhatItMustNotSendBeforeSendingIt) {
    const std::string base_host = "127.0.0.1";
    struct Case {
        json reserved;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {reservation({op("GET", "/up/1", 0, 1)}),
         "unexpected App Store Connect response: unsupported upload method 'GET'"},
        {reservation({op("", "/up/1", 0, 1)}),
         "unexpected App Store Connect response: unsupported upload method ''"},
        {reservation({op("PUT", "/up/1", 0, 7)}),
         "unexpected App Store Connect response: upload operation is outside the file"},
        {reservation({op("PUT", "/up/1", 18446744073709551615ull, 2)}),
         "unexpected App Store Connect response: upload operation is outside the file"},
        {reservation({{{"method", "PUT"},
                       {"url", "http://upload.apple.com/x"},
                       {"offset", 0},
                       {"length", 1}}}),
         "refusing to send credentials to host 'upload.apple.com'"},
        {reservation(
             {{{"method", "PUT"}, {"url", "https://APPLE.com/x"}, {"offset", 0}, {"length", 1}}}),
         "refusing to send credentials to host 'apple.com'"},
        {reservation({{{"method", "PUT"},
                       {"url", "https://evil.example/x"},
                       {"offset", 0},
                       {"length", 1}}}),
         "refusing to send credentials to host 'evil.example'"},
        {json{{"id", "r1"}, {"attributes", json::object()}},
         "unexpected App Store Connect response: asset reservation without uploadOperations"},
        {reservation(json::array()), "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.reserved, "abcdef"), c.expected);
    EXPECT_TRUE(run(reservation(nullptr), "abcdef")
                    .starts_with("unexpected App Store Connect response: bad uploadOperations: "));
    EXPECT_TRUE(run(reservation({{{"method", "PUT"}, {"url", "x"}, {"offset", -1}, {"length", 1}}}),
                    "abcdef")
                    .starts_with("unexpected App Store Connect response: bad uploadOperations: "));
    json headers_null = op("PUT", "/up/1", 0, 1);
    headers_null["requestHeaders"] = nullptr;
    EXPECT_TRUE(run(reservation({headers_null}), "abcdef")
                    .starts_with("unexpected App Store Connect response: bad uploadOperations: "));
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(UploadOperationsTest, RepeatsAServerErrorAfterTheFirstBackOff) {
    server.enqueue("PUT", "/up/1", testkit::fake_text(200, ""));
    server.enqueue("PUT", "/up/2", testkit::fake_text(503, "busy"));
    server.enqueue("PUT", "/up/2", testkit::fake_text(200, ""));
    server.enqueue("PUT", "/up/3", testkit::fake_text(200, ""));
    EXPECT_EQ(run(reservation({op("PUT", "/up/1", 0, 2), op("PUT", "/up/2", 2, 2),
                               op("PUT", "/up/3", 4, 2)}),
                  "abcdef"),
              "ok");
    EXPECT_EQ(server.request_count(), 4u);
    EXPECT_EQ(clock->sleeps(), std::vector<milliseconds>{milliseconds{500}});
}

TEST_F(UploadOperationsTest, AForbiddenOperationEndsTheCall) {
    server.enqueue("PUT", "/up/1", testkit::fake_text(200, ""));
    server.enqueue("PUT", "/up/2", testkit::fake_text(403, "no"));
    server.enqueue("PUT", "/up/3", testkit::fake_text(200, ""));
    EXPECT_EQ(run(reservation({op("PUT", "/up/1", 0, 2), op("PUT", "/up/2", 2, 2),
                               op("PUT", "/up/3", 4, 2)}),
                  "abcdef"),
              "App Store Connect API error 403: asset upload operation failed");
    EXPECT_TRUE(server.requests_to("/up/3").empty());
    EXPECT_TRUE(clock->sleeps().empty());
}

TEST(TransferResourceId, OnlyStringIdsFitForAPath) {
    EXPECT_EQ(path_safe_resource_id(json{{"id", "abc-1"}}), "abc-1");
    EXPECT_EQ(display_asc_error(path_safe_resource_id(json{{"id", 7}}).error()),
              "unexpected App Store Connect response: resource without id");
    EXPECT_EQ(display_asc_error(path_safe_resource_id(json{{"id", "a/b"}}).error()),
              "invalid input: invalid resource id 'a/b'");
}

}  // namespace
}  // namespace vorlaquin::console_apple
