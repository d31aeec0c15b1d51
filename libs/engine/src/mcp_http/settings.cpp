#include "vorlaquin/engine/mcp_http/settings.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/ipc/listen.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine {

wire::Status read(const wire::Reader& r, HttpConfig& out);

namespace {

constexpr std::string_view kSettingsTarget = "engine::mcp_http::store";

// Object members in any order (unknown ones skipped, a repeated one refused) or an array of the
// fields in this order, trailing ones left out.
constexpr wire::FieldSpec kHttpConfigFields[] = {
    wire::field<&HttpConfig::enabled>("enabled"),
    wire::field<&HttpConfig::port>("port"),
    wire::field<&HttpConfig::last_port>("lastPort"),
    wire::field<&HttpConfig::token>("token"),
};
constexpr wire::RecordSpec kHttpConfig{"HttpConfig", kHttpConfigFields};

std::string settings_port_text(const std::optional<std::uint16_t>& port) {
    return port ? std::to_string(*port) : "null";
}

ApiError settings_io_error(const std::error_code& error) {
    return api_error(codes::internal, error.message());
}

}  // namespace

wire::Status read(const wire::Reader& r, HttpConfig& out) {
    return wire::read_record(r, kHttpConfig, out);
}

HttpConfig load_mcp_http_config(const std::filesystem::path& data_dir) {
    std::ifstream in(data_dir / kMcpHttpFileName, std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    auto value = wire::parse_value(text);
    if (!value) {
        log_event(LogLevel::warn, kSettingsTarget,
                  "mcp-http.json is unreadable; MCP over HTTP stays off", {{"error", value.error()}});
        return {};
    }
    // Only a record: a lone string, number or null is not one.
    if (!value->is_object() && !value->is_array()) {
        log_event(LogLevel::warn, kSettingsTarget,
                  "mcp-http.json is unreadable; MCP over HTTP stays off",
                  {{"error", "expected an object"}});
        return {};
    }
    auto config = wire::decode<HttpConfig>(*value, wire::Disclosure::kinds_only);
    if (!config) {
        log_event(LogLevel::warn, kSettingsTarget,
                  "mcp-http.json is unreadable; MCP over HTTP stays off",
                  {{"error", config.error().message}});
        return {};
    }
    return std::move(*config);
}

std::string mcp_http_config_text(const HttpConfig& config) {
    return std::string("{\"enabled\":") + (config.enabled ? "true" : "false") +
           ",\"port\":" + settings_port_text(config.port) +
           ",\"lastPort\":" + settings_port_text(config.last_port) +
           ",\"token\":" + wire::to_text(wire::Value::string(config.token)) + "}";
}

ApiStatus save_mcp_http_config(const std::filesystem::path& data_dir, const HttpConfig& config) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return unexpected(settings_io_error(error));
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error) return unexpected(settings_io_error(error));
    return ipc::write_private_file(data_dir / kMcpHttpFileName, mcp_http_config_text(config));
}

ApiResult<std::string> new_mcp_http_token() { return ipc::make_access_token(); }

bool is_valid_http_token(std::string_view token) {
    if (token.size() != 64) return false;
    for (char c : token) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

std::mutex& mcp_http_settings_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace vorlaquin::engine
