// The MCP-over-HTTP settings: `mcp-http.json` in the data folder, apart from the database. Read
// fresh whenever needed (every apply, every status request); nothing caches or watches the file.
//
// The file is written whole to `mcp-http.json.tmp` (opened without following links, narrowed to
// 0600 with fchmod) and renamed over the old one, so a reader never sees half a record and a link
// planted at the temporary name is replaced rather than followed. One lock keeps load-change-save
// sequences of this process apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

inline constexpr std::string_view kMcpHttpFileName = "mcp-http.json";

struct HttpConfig {
    bool enabled = false;
    std::optional<std::uint16_t> port;       // fixed by the user; none is automatic
    std::optional<std::uint16_t> last_port;  // bound the last time the system chose
    std::string token;
    friend bool operator==(const HttpConfig&, const HttpConfig&) = default;
};

// The default record when the file is missing or cannot be read; a file that does not parse also
// gives the default, with the warning "mcp-http.json is unreadable; MCP over HTTP stays off".
HttpConfig load_mcp_http_config(const std::filesystem::path& data_dir);

// `{"enabled":false,"port":null,"lastPort":null,"token":""}` for the default record.
std::string mcp_http_config_text(const HttpConfig& config);

ApiStatus save_mcp_http_config(const std::filesystem::path& data_dir, const HttpConfig& config);

// 64 lower-case hex digits from 32 bytes of the operating system's random source.
ApiResult<std::string> new_mcp_http_token();

// Exactly 64 ASCII hex digits, either case.
bool is_valid_http_token(std::string_view token);

// Held around every load-change-save of the file in this process.
std::mutex& mcp_http_settings_lock();

}  // namespace vorlaquin::engine
