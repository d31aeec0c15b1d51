#include "app_config.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::desktop {
namespace {

TEST(AppConfig, WindowAndIdentity) {
    const auto context = build_app_context();
    const auto& config = context.config;
    EXPECT_EQ(config.identifier, "com.vorlaquin.desktop");
    EXPECT_EQ(config.version, "0.10.0");
    EXPECT_EQ(config.main_window.label, "main");
    EXPECT_EQ(config.main_window.title, "Vorlaquin");
    EXPECT_EQ(config.main_window.width, 1360);
    EXPECT_EQ(config.main_window.height, 860);
    EXPECT_EQ(config.main_window.min_width, 1024);
    EXPECT_EQ(config.main_window.min_height, 640);
    EXPECT_FALSE(config.main_window.native_file_drop);
    EXPECT_TRUE(config.security.freeze_prototype);
    EXPECT_EQ(context.package.package_name, "vorlaquin-desktop");
}

TEST(ContentSecurityPolicy, ProductionHasTwelveDirectivesAndTakesScriptHashes) {
    EXPECT_EQ(production_csp().size(), 12u);
    EXPECT_EQ(development_csp().size(), 10u);
    const std::vector<std::string> hashes{"'sha256-a'", "'sha256-b'"};
    const auto header = csp_header_value(production_csp(), hashes);
    EXPECT_NE(header.find("script-src 'self' 'sha256-a' 'sha256-b';"), std::string::npos) << header;
    EXPECT_NE(header.find("connect-src ipc: http://ipc.localhost 'self';"), std::string::npos);
    EXPECT_NE(header.find("style-src 'self' 'unsafe-inline'"), std::string::npos);
    EXPECT_NE(header.find("object-src 'none'"), std::string::npos);
    const auto dev = csp_header_value(development_csp());
    EXPECT_NE(dev.find("ws://localhost:1420 http://localhost:1420"), std::string::npos);
    EXPECT_EQ(dev.find("form-action"), std::string::npos);
    EXPECT_EQ(dev.find("media-src"), std::string::npos);
}

TEST(UpdaterSettings, EndpointTemplateAndJson) {
    EXPECT_EQ(fill_update_endpoint("https://u.example/v1/updates/{{target}}/{{arch}}/"
                                   "{{current_version}}",
                                   "linux", "x86_64", "0.10.0"),
              "https://u.example/v1/updates/linux/x86_64/0.10.0");
    UpdaterConfig updater{{"https://u.example/feed"}, "KEY", "passive"};
    EXPECT_EQ(
        updater_settings_json(updater),
        R"({"endpoints":["https://u.example/feed"],"pubkey":"KEY","windows":{"installMode":"passive"}})");
}

}  // namespace
}  // namespace vorlaquin::desktop
