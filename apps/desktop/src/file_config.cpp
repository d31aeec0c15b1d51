#include "file_config.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view config_target = "vorlaquin_desktop_lib::config";
constexpr std::string_view not_https = "must be https (http only for localhost)";
constexpr std::string_view has_extras = "must not contain credentials, query or fragment";

// The whole file, none when it does not exist, or the operating system's reason.
Result<std::optional<std::string>, std::string> read_whole_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A path component that is not a folder means the folder, and so the file, is missing.
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
        return unexpected(std::generic_category().message(errno));
    }
    std::string text;
    char buf[8192];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return unexpected(std::generic_category().message(err));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::optional<std::string>{std::move(text)};
}

Result<FileConfig, std::string> parse_file_config(const std::string& text) {
    using nlohmann::json;
    std::optional<std::string> duplicate;
    std::vector<std::string> seen;
    auto on_event = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (key == "serverUrl" || key == "proxy") {
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
                    if (!duplicate) duplicate = key;
                } else {
                    seen.push_back(key);
                }
            }
        }
        return true;
    };
    json doc;
    try {
        doc = json::parse(text, on_event);
    } catch (const json::exception& e) {
        return unexpected(std::string(e.what()));
    }
    if (duplicate) return unexpected("duplicate field `" + *duplicate + "`");
    if (!doc.is_object()) return unexpected(std::string("invalid type: expected a JSON object"));
    FileConfig config;
    for (auto [name, field] :
         {std::pair{"serverUrl", &config.server_url}, std::pair{"proxy", &config.proxy}}) {
        auto it = doc.find(name);
        if (it == doc.end() || it->is_null()) continue;
        if (!it->is_string()) {
            return unexpected("invalid type for `" + std::string(name) +
                              "`: expected a string or null");
        }
        *field = it->get<std::string>();
    }
    return config;
}

struct CurlUrlDeleter {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

std::optional<std::string> url_part(CURLU* h, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(h, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
}

}  // namespace

Result<FileConfig, StartupError> load_file_config(const fs::path& data_dir) {
    const fs::path path = data_dir / "config.json";
    auto fail = [&](std::string_view reason) {
        return unexpected(StartupError::config_unreadable(path.string(), reason));
    };
    auto text = read_whole_file(path);
    if (!text) return fail(text.error());
    if (!*text) return FileConfig{};
    if (!is_valid_utf8(**text)) return fail("stream did not contain valid UTF-8");
    auto config = parse_file_config(**text);
    if (!config) return fail(config.error());
    return *config;
}

Result<std::string, std::string> ServerUrl::join(std::string_view relative) const {
    CurlUrl h(curl_url());
    if (!h) return unexpected(std::string("out of memory"));
    if (auto rc = curl_url_set(h.get(), CURLUPART_URL, text_.c_str(), 0); rc != CURLUE_OK) {
        return unexpected(std::string(curl_url_strerror(rc)));
    }
    const std::string rel(relative);
    if (auto rc = curl_url_set(h.get(), CURLUPART_URL, rel.c_str(), 0); rc != CURLUE_OK) {
        return unexpected(std::string(curl_url_strerror(rc)));
    }
    auto joined = url_part(h.get(), CURLUPART_URL);
    if (!joined) return unexpected(std::string("cannot form the URL"));
    return *joined;
}

Result<ServerUrl, StartupError> check_server_url(std::string_view text) {
    std::string normalised(trim_unicode(text));
    if (!normalised.ends_with('/')) normalised += '/';
    auto fail = [&](std::string_view reason) {
        return unexpected(StartupError::invalid_server_url(normalised, reason));
    };
    CurlUrl h(curl_url());
    if (!h) return fail("out of memory");
    if (auto rc = curl_url_set(h.get(), CURLUPART_URL, normalised.c_str(), 0); rc != CURLUE_OK) {
        return fail(curl_url_strerror(rc));
    }
    const auto scheme = ascii_lower(url_part(h.get(), CURLUPART_SCHEME).value_or(""));
    const auto host = url_part(h.get(), CURLUPART_HOST).value_or("");
    const bool loopback = host == "localhost" || host == "127.0.0.1" || host == "[::1]";
    if (!(scheme == "https" || (scheme == "http" && loopback))) return fail(not_https);
    // A bare "?" or "#" leaves curl's parts empty, so the text itself is checked too.
    const bool extras =
        url_part(h.get(), CURLUPART_USER) || url_part(h.get(), CURLUPART_PASSWORD) ||
        url_part(h.get(), CURLUPART_QUERY) || url_part(h.get(), CURLUPART_FRAGMENT) ||
        normalised.find_first_of("?#") != std::string::npos;
    if (extras) return fail(has_extras);
    return ServerUrl(std::move(normalised));
}

Result<ServerUrl, StartupError> resolve_server_url(const FileConfig& config) {
    if (config.server_url) {
        log_event(LogLevel::warn, config_target,
                  "serverUrl in config.json is ignored in release builds");
    }
    return check_server_url(built_in_server_url);
}

netkit::ProxySetting resolve_proxy(const FileConfig& config, const Environment& env) {
    if (auto value = env.get("VORLAQUIN_PROXY"); value && is_valid_utf8(*value)) {
        return netkit::parse_proxy_setting(*value);
    }
    if (config.proxy) return netkit::parse_proxy_setting(*config.proxy);
    return netkit::ProxySetting::system();
}

}  // namespace vorlaquin::desktop
