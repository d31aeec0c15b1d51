// The compiled-in application context: the program's identity, its one window, the security policy
// of the web page and the update service's settings. Built once by the program entry with
// `build_app_context` and never changed; the UI host reads it to create the window, to put the
// policy on every page it serves and to set up the update check.
//
// macOS bundle settings (icon files, programs carried in the bundle, minimum macOS version) have no
// meaning on Linux and are not kept here.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "embedded_assets.hpp"
#include "vorlaquin/base/data_folder.hpp"

namespace vorlaquin::desktop {

inline constexpr std::string_view product_name = "Vorlaquin";
inline constexpr std::string_view app_version = "0.10.0";
// Names the application-data folder.
using vorlaquin::app_identifier;
inline constexpr std::string_view main_window_label = "main";

struct WindowConfig {
    std::string_view label = main_window_label;
    std::string_view page = "index.html";
    std::string_view title = product_name;
    int width = 1360;  // logical pixels, inner size
    int height = 860;
    int min_width = 1024;
    int min_height = 640;
    bool centered = true;
    bool resizable = true;
    bool decorations = true;
    bool visible = true;
    bool focused = true;
    // Files dropped on the window reach the page as ordinary drag-and-drop events.
    bool native_file_drop = false;
    bool devtools = false;
};

struct CspDirective {
    std::string_view name;
    std::string_view sources;
};

struct SecurityConfig {
    std::span<const CspDirective> production_policy;
    // Used only while the page comes from the development server.
    std::span<const CspDirective> development_policy;
    // Object.prototype is frozen before any page script runs.
    bool freeze_prototype = true;
    // The page reaches the shell only through its own script modules, never through globals.
    bool shell_globals = false;
};

struct UpdaterConfig {
    // Feed URL templates with {{target}}, {{arch}} and {{current_version}}; empty when the build
    // names no update server, in which case the app reports itself as up to date.
    std::vector<std::string> endpoints;
    std::string pubkey;  // minisign public key of downloaded updates (base64)
    std::string windows_install_mode = "passive";
};

struct PackageInfo {
    std::string_view name = product_name;
    int major = 0;
    int minor = 10;
    int patch = 0;
    std::string_view description =
        "Vorlaquin: App Store Optimization for App Store and Google Play";
    std::string_view package_name = "vorlaquin-desktop";
};

struct AppConfig {
    std::string_view product_name = desktop::product_name;
    std::string_view version = app_version;
    std::string_view identifier = app_identifier;
    WindowConfig main_window;
    SecurityConfig security;
    std::string_view dev_url = "http://localhost:1420/";
    std::string_view frontend_dist = "../dist";
    UpdaterConfig updater;
};

struct AppContext {
    AppConfig config;
    PackageInfo package;
    // The web interface stored in the program; the permission table is PermissionTable::app().
    const EmbeddedAssetTable* assets = nullptr;
};

// The production (twelve directives) and development (ten directives) content security policies.
std::span<const CspDirective> production_csp();
std::span<const CspDirective> development_csp();

// The policy in header syntax ("default-src 'self'; ..."), with `script_hashes` appended to
// script-src in order.
std::string csp_header_value(std::span<const CspDirective> policy,
                             std::span<const std::string> script_hashes = {});

// The update service's settings as its JSON object text:
// {"endpoints":[...],"pubkey":"...","windows":{"installMode":"passive"}}.
std::string updater_settings_json(const UpdaterConfig& updater);

// An endpoint template with its three placeholders filled.
std::string fill_update_endpoint(std::string_view endpoint, std::string_view target,
                                 std::string_view arch, std::string_view version);

// The target system and processor architecture the update feed is asked for ("linux", "x86_64").
std::string_view update_target();
std::string_view build_arch();

AppContext build_app_context();

}  // namespace vorlaquin::desktop
