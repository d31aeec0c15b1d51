#include "vorlaquin/ai/http_transport.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::ai {
namespace {

using testkit::FakeHttpServer;

netkit::RequestSpec transport_get(const FakeHttpServer& server, std::string_view path) {
    return netkit::RequestSpec(server.base_url() + std::string(path));
}

TEST(HttpTransport, AnyStatusComesBackWithItsBody) {
    FakeHttpServer server;
    server.enqueue("GET", "/busy", testkit::fake_text(503, "try later"));
    auto client = make_provider_http_client();
    auto out = send_provider_request(client, transport_get(server, "/busy"),
                                     std::chrono::seconds{5}, {}, AiProviderId::openrouter);
    ASSERT_TRUE(out) << out.error().detail;
    EXPECT_EQ(out->status, 503);
    EXPECT_EQ(out->body, "try later");
    auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("User-Agent"), "Vorlaquin/0.10.0");
}

TEST(HttpTransport, InvalidUtf8BecomesReplacementCharacters) {
    FakeHttpServer server;
    server.enqueue("GET", "/bytes", testkit::fake_text(200, "a\xff" "b"));
    auto out = send_provider_request(make_provider_http_client(), transport_get(server, "/bytes"),
                                     std::chrono::seconds{5}, {}, AiProviderId::ollama);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->body, "a\xef\xbf\xbd" "b");
}

TEST(HttpTransport, AStalledBodyRunsIntoTheWholeExchangeDeadline) {
    FakeHttpServer server;
    auto slow = testkit::fake_text(200, std::string(64, 'x'));
    slow.fault.trickle = std::chrono::milliseconds{100};
    server.enqueue("GET", "/slow", slow);
    auto out = send_provider_request(make_provider_http_client(), transport_get(server, "/slow"),
                                     std::chrono::milliseconds{300}, {}, AiProviderId::ollama);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().kind, AiErrorKind::timeout);
    EXPECT_EQ(out.error().detail, "no answer within 0.3s");
    EXPECT_EQ(out.error().provider, AiProviderId::ollama);
}

TEST(HttpTransport, AFiredCancellationEndsTheCallWithoutSending) {
    FakeHttpServer server;
    std::stop_source stop;
    stop.request_stop();
    auto out = send_provider_request(make_provider_http_client(), transport_get(server, "/x"),
                                     std::chrono::seconds{5}, stop.get_token(),
                                     AiProviderId::anthropic_api);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().kind, AiErrorKind::cancelled);
    EXPECT_EQ(out.error().detail, "cancelled");
    EXPECT_EQ(server.request_count(), 0u);
}

TEST(HttpTransport, ARefusedConnectionMeansNoOllamaServerButAProviderErrorElsewhere) {
    std::string url;
    {
        FakeHttpServer closed;
        url = closed.base_url() + "/api/tags";
    }
    auto client = make_provider_http_client();
    auto ollama = send_provider_request(client, netkit::RequestSpec(url), std::chrono::seconds{5},
                                        {}, AiProviderId::ollama);
    ASSERT_FALSE(ollama);
    EXPECT_EQ(ollama.error().kind, AiErrorKind::not_installed);
    EXPECT_TRUE(ollama.error().detail.starts_with("cannot reach the Ollama server: "))
        << ollama.error().detail;
    auto openrouter = send_provider_request(client, netkit::RequestSpec(url),
                                            std::chrono::seconds{5}, {}, AiProviderId::openrouter);
    ASSERT_FALSE(openrouter);
    EXPECT_EQ(openrouter.error().kind, AiErrorKind::provider_error);
}

TEST(HttpTransport, LimitsAreWrittenInTheirShortestForm) {
    const std::pair<int, const char*> cases[] = {
        {20000, "20"}, {240000, "240"}, {500, "0.5"}, {300, "0.3"}, {1250, "1.25"}};
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(limit_seconds_text(std::chrono::milliseconds{ms}), text);
    }
}

}  // namespace
}  // namespace vorlaquin::ai
