#include "vorlaquin/netkit/client.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "test_client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::netkit {
namespace {

using testing::TestClient;
using testkit::FakeHttpServer;
using testkit::FakeResponse;

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProxySetting, ParsesKeywordsAndAddresses) {
    struct Case {
        const char* text;
        ProxySetting want;
    } cases[] = {
        {"", ProxySetting::system()},
        {"  SyStEm ", ProxySetting::system()},
        {"  DIRECT  ", ProxySetting::off()},
        {"none", ProxySetting::off()},
        {"Off", ProxySetting::off()},
        {" proxy.Example:3128 ", ProxySetting::address("proxy.Example:3128")},
        {"socks5://h", ProxySetting::address("socks5://h")},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_proxy_setting(c.text), c.want) << c.text;
}

TEST(DefaultClientConfig, ReadsProxyAndUserAgentFromEnvironment) {
    {
        ScopedEnv proxy("VORLAQUIN_PROXY", " direct ");
        ScopedEnv agent("VORLAQUIN_USER_AGENT", "  Agent/1  ");
        auto config = default_client_config();
        EXPECT_EQ(config.proxy, ProxySetting::off());
        EXPECT_EQ(config.user_agent, "  Agent/1  ");
    }
    {
        ScopedEnv proxy("VORLAQUIN_PROXY", nullptr);
        ScopedEnv agent("VORLAQUIN_USER_AGENT", "   ");
        auto config = default_client_config();
        EXPECT_EQ(config.proxy, ProxySetting::system());
        EXPECT_EQ(config.user_agent, kBuiltInUserAgent);
        EXPECT_EQ(kBuiltInUserAgent.size(), 117u);
        EXPECT_EQ(config.request_timeout, Duration{20'000});
        EXPECT_EQ(config.max_retries, 3u);
    }
    {
        ScopedEnv proxy("VORLAQUIN_PROXY", "\xff\xfe");
        EXPECT_EQ(default_client_config().proxy, ProxySetting::system());
    }
}

TEST(BuildHttpClient, RefusesBadConfiguration) {
    struct Case {
        HeaderList headers;
        ProxySetting proxy;
        std::string user_agent;
        std::string want_prefix;
    } cases[] = {
        {{{"Bad Name", "x"}},
         {},
         "ua",
         "http client configuration error: bad header name 'Bad Name': "},
        {{{"X-Ok", "a\nb"}},
         {},
         "ua",
         "http client configuration error: bad header value for 'X-Ok': "},
        {{},
         ProxySetting::address("ftp://proxy:21"),
         "ua",
         "http client configuration error: invalid proxy 'ftp://proxy:21': "},
        {{},
         ProxySetting::address("http://[::1"),
         "ua",
         "http client configuration error: invalid proxy 'http://[::1': "},
        {{}, {}, "agent\x01", "http client configuration error: "},
    };
    for (const auto& c : cases) {
        HttpClientConfig config;
        config.default_headers = c.headers;
        config.proxy = c.proxy;
        config.user_agent = c.user_agent;
        auto built = build_http_client(config);
        ASSERT_FALSE(built) << c.want_prefix;
        EXPECT_EQ(built.error().kind, NetError::Kind::Config);
        EXPECT_TRUE(display_net_error(built.error()).starts_with(c.want_prefix))
            << display_net_error(built.error());
    }
}

TEST(BuildHttpClient, SendsUserAgentAndLastDefaultHeaderOfEachName) {
    FakeHttpServer server;
    auto config = TestClient::quiet_config();
    config.user_agent = "Agent  With Inner\tSpace";
    config.default_headers = {{"X-Team", "one"}, {"x-team", "two"}, {"Accept-Language", "en"}};
    TestClient t(config);
    ASSERT_TRUE(send_once(t.client, RequestSpec(server.base_url() + "/h")));
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.header_values("X-Team"), std::vector<std::string>{"two"});
    EXPECT_EQ(seen.header("user-agent"), "Agent  With Inner\tSpace");
    EXPECT_EQ(seen.header("accept-language"), "en");
    EXPECT_EQ(seen.header("accept-encoding"), "gzip");
}

TEST(BuildHttpClient, DefaultHeaderNamedUserAgentReplacesTheAgent) {
    FakeHttpServer server;
    auto config = TestClient::quiet_config();
    config.default_headers = {{"User-Agent", "Replaced/2"}};
    TestClient t(config);
    ASSERT_TRUE(send_once(t.client, RequestSpec(server.base_url() + "/")));
    EXPECT_EQ(server.requests().at(0).header_values("user-agent"),
              std::vector<std::string>{"Replaced/2"});
}

// The proxy is a fake server too: a request for an outside host reaches it in absolute form.
TEST(BuildHttpClient, AddressWithoutSchemeIsUsedAsHttpProxy) {
    FakeHttpServer proxy;
    proxy.set_default("GET", "http://outside.invalid/page", testkit::fake_text(200, "via proxy"));
    auto config = TestClient::quiet_config();
    config.proxy = parse_proxy_setting("127.0.0.1:" + std::to_string(proxy.port()));
    TestClient t(config);
    auto r = send_once(t.client, RequestSpec("http://outside.invalid/page"));
    ASSERT_TRUE(r) << display_net_error(r.error());
    EXPECT_EQ(r->body, "via proxy");
    EXPECT_EQ(proxy.requests().at(0).target, "http://outside.invalid/page");
}

TEST(BuildHttpClient, SystemModeFollowsEnvironmentAndOffIgnoresIt) {
    FakeHttpServer proxy;
    FakeHttpServer direct;
    direct.set_default("GET", "/p", testkit::fake_text(200, "direct"));
    // A proxy sees the absolute form of the target.
    proxy.set_default("GET", direct.base_url() + "/p", testkit::fake_text(200, "proxied"));
    ScopedEnv env("http_proxy", proxy.base_url().c_str());
    ScopedEnv no_proxy("no_proxy", nullptr);
    ScopedEnv no_proxy_upper("NO_PROXY", nullptr);

    auto system_config = TestClient::quiet_config();
    system_config.proxy = ProxySetting::system();
    TestClient system(system_config);
    auto via = send_once(system.client, RequestSpec(direct.base_url() + "/p"));
    ASSERT_TRUE(via);
    EXPECT_EQ(via->body, "proxied");

    TestClient off;  // quiet_config: Off
    auto straight = send_once(off.client, RequestSpec(direct.base_url() + "/p"));
    ASSERT_TRUE(straight);
    EXPECT_EQ(straight->body, "direct");
}

TEST(BuildHttpClient, KeepsCookiesInMemoryAcrossClones) {
    FakeHttpServer server;
    server.enqueue("GET", "/login", FakeResponse{200, {{"Set-Cookie", "sid=abc; Path=/"}}, ""});
    server.set_default("GET", "/next", testkit::fake_text(200, "ok"));
    TestClient t;
    HttpClient clone = t.client;
    ASSERT_TRUE(send_once(t.client, RequestSpec(server.base_url() + "/login")));
    ASSERT_TRUE(send_once(clone, RequestSpec(server.base_url() + "/next")));
    EXPECT_EQ(server.requests().at(1).header("cookie"), "sid=abc");
    EXPECT_EQ(&clone.limiter(), &t.client.limiter());
}

}  // namespace
}  // namespace vorlaquin::netkit
