#include "file_config.hpp"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop {
namespace {

void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LoadFileConfig, MissingFileOrFolderIsEmpty) {
    testkit::TempDir dir;
    auto config = load_file_config(dir / "not-yet");
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->proxy);
    EXPECT_FALSE(config->server_url);
}

TEST(LoadFileConfig, ReadsProxyAndServerUrlAndIgnoresOtherMembers) {
    testkit::TempDir dir;
    write_file(dir / "config.json", R"({"proxy":"http://p:3128","serverUrl":null,"theme":1})");
    auto config = load_file_config(dir.path());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->proxy, "http://p:3128");
    EXPECT_FALSE(config->server_url);
}

struct BadConfig {
    const char* text;
    const char* reason_part;
};

void PrintTo(const BadConfig& c, std::ostream* os) {
    *os << c.reason_part;
}

class UnreadableConfig : public ::testing::TestWithParam<BadConfig> {};

TEST_P(UnreadableConfig, StopsTheStartNamingTheFile) {
    testkit::TempDir dir;
    write_file(dir / "config.json", GetParam().text);
    auto config = load_file_config(dir.path());
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().kind, StartupError::Kind::ConfigUnreadable);
    const auto prefix = "cannot read " + (dir / "config.json").string() + ": ";
    EXPECT_EQ(config.error().message.rfind(prefix, 0), 0u) << config.error().message;
    EXPECT_NE(config.error().message.find(GetParam().reason_part), std::string::npos)
        << config.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableConfig,
    ::testing::Values(BadConfig{"", "line 1, column 1"}, BadConfig{"  \n ", "end of input"},
                      BadConfig{R"({"proxy":"a","proxy":"b"})", "duplicate field `proxy`"},
                      BadConfig{R"({"serverUrl":1})", "`serverUrl`"},
                      BadConfig{R"({} x)", "parse error"}, BadConfig{"[]", "JSON object"},
                      BadConfig{"{\"proxy\":\"\xff\"}", "UTF-8"}));

TEST(LoadFileConfig, AFolderNamedConfigJsonIsUnreadable) {
    testkit::TempDir dir;
    std::filesystem::create_directory(dir / "config.json");
    auto config = load_file_config(dir.path());
    ASSERT_FALSE(config);
    EXPECT_NE(config.error().message.find("Is a directory"), std::string::npos);
}

struct UrlCase {
    const char* text;
    const char* normalised;  // nullptr: refused
    const char* reason;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class ServerUrlRule : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ServerUrlRule, AcceptsOrRefusesWithTheReason) {
    const auto& c = GetParam();
    auto url = check_server_url(c.text);
    if (c.normalised != nullptr) {
        ASSERT_TRUE(url) << url.error().message;
        EXPECT_EQ(url->text(), c.normalised);
    } else {
        ASSERT_FALSE(url) << c.text;
        EXPECT_EQ(url.error().kind, StartupError::Kind::InvalidServerUrl);
        EXPECT_NE(url.error().message.find(c.reason), std::string::npos) << url.error().message;
    }
}

constexpr const char* not_https = "must be https (http only for localhost)";
constexpr const char* extras = "must not contain credentials, query or fragment";

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerUrlRule,
    ::testing::Values(UrlCase{" https://api.example.com ", "https://api.example.com/", nullptr},
                      UrlCase{"http://localhost:8080", "http://localhost:8080/", nullptr},
                      UrlCase{"http://127.0.0.1/base/", "http://127.0.0.1/base/", nullptr},
                      UrlCase{"http://[::1]:9/", "http://[::1]:9/", nullptr},
                      UrlCase{"http://example.com/", nullptr, not_https},
                      UrlCase{"ftp://localhost/", nullptr, not_https},
                      UrlCase{"https://user@example.com/", nullptr, extras},
                      UrlCase{"https://u:p@example.com/", nullptr, extras},
                      UrlCase{"https://example.com/?", nullptr, extras},
                      UrlCase{"https://example.com/?a=1", nullptr, extras},
                      UrlCase{"https://example.com/#top", nullptr, extras},
                      UrlCase{"", nullptr, "invalid VORLAQUIN_SERVER_URL / serverUrl `/`"}));

TEST(ServerUrl, JoinsRelativeEndpoints) {
    auto url = check_server_url("https://example.com/api");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->join("v1/feedback"), "https://example.com/api/v1/feedback");
}

TEST(ResolveServerUrl, AServerUrlInTheFileOnlyWarns) {
    testkit::LogCapture logs;
    auto url = resolve_server_url({.server_url = "https://elsewhere.example/", .proxy = {}});
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text(), built_in_server_url);
    auto warnings = logs.with_message("serverUrl in config.json is ignored in release builds");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, LogLevel::warn);
    EXPECT_TRUE(resolve_server_url({}));
    EXPECT_EQ(logs.with_message("serverUrl in config.json is ignored in release builds").size(),
              1u);
}

struct ProxyCase {
    std::optional<std::string> env;
    std::optional<std::string> file;
    netkit::ProxySetting expected;
};

TEST(ResolveProxy, EnvironmentWinsEvenWhenEmpty) {
    using P = netkit::ProxySetting;
    const ProxyCase cases[] = {
        {std::nullopt, std::nullopt, P::system()},
        {"", "http://file:1", P::system()},
        {std::nullopt, " OFF ", P::off()},
        {std::nullopt, "System", P::system()},
        {" http://env:8080 ", "direct", P::address("http://env:8080")},
        {"none", std::nullopt, P::off()},
        {"\xff", "http://file:1", P::address("http://file:1")},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string, std::less<>> vars;
        if (c.env) vars["VORLAQUIN_PROXY"] = *c.env;
        EXPECT_EQ(resolve_proxy({.server_url = {}, .proxy = c.file}, Environment::of(vars)),
                  c.expected)
            << c.env.value_or("<unset>") << " / " << c.file.value_or("<none>");
    }
}

}  // namespace
}  // namespace vorlaquin::desktop
