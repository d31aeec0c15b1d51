// The start-up's network decisions: the optional `config.json` of the data folder, the maker's
// server URL and the proxy mode of every HTTP client.
//
// The program only reads config.json; it never writes it. All functions run on the main thread
// before any background work exists.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "environment.hpp"
#include "startup_error.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::desktop {

// `config.json`: a JSON object whose members `serverUrl` and `proxy` are each a text or null; other
// members are ignored.
struct FileConfig {
    std::optional<std::string> server_url;
    std::optional<std::string> proxy;
};

// The file's content; a missing file is an empty FileConfig. Any other read failure, text that is
// not UTF-8 or JSON that is not such an object (a member named twice included) is
// ConfigUnreadable "cannot read <path>: <reason>".
Result<FileConfig, StartupError> load_file_config(const std::filesystem::path& data_dir);

// The maker's update and feedback server. Its text always ends in "/".
class ServerUrl {
  public:
    const std::string& text() const { return text_; }
    // `relative` resolved against this URL ("v1/feedback"); the URL parser's reason on failure.
    Result<std::string, std::string> join(std::string_view relative) const;

  private:
    friend Result<ServerUrl, StartupError> check_server_url(std::string_view text);
    explicit ServerUrl(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// The build's server address.
inline constexpr std::string_view built_in_server_url = "https://api.vorlaquin.app/";

// Normalises (trim, trailing "/") and checks a server URL: https, or http only for localhost,
// 127.0.0.1 and [::1]; no credentials, query or fragment. InvalidServerUrl otherwise.
Result<ServerUrl, StartupError> check_server_url(std::string_view text);

// The server URL of this (release) build: a `serverUrl` in the file only earns the warning
// "serverUrl in config.json is ignored in release builds"; the built-in address is used.
Result<ServerUrl, StartupError> resolve_server_url(const FileConfig& config);

// VORLAQUIN_PROXY when set and valid UTF-8 (even empty), else the file's proxy, else System; the
// text is read by the client kit's proxy rule.
netkit::ProxySetting resolve_proxy(const FileConfig& config, const Environment& env);

}  // namespace vorlaquin::desktop
