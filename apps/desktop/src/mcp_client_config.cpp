#include "mcp_client_config.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/file_io.hpp"

#include "vorlaquin/base/lossy_text.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::McpClientId;

constexpr std::string_view kServerName = "vorlaquin";
constexpr std::string_view kDataDirVariable = "VORLAQUIN_DATA_DIR";
constexpr std::uint64_t kConfigReadLimit = std::uint64_t{1} << 30;

std::string os_error(int code) {
    return std::generic_category().message(code);
}

std::string path_text(const fs::path& path) {
    return lossy_utf8(path.string());
}

engine::ApiError internal(std::string message) {
    return engine::internal_error(std::move(message));
}

// ---- the new text

// Drops the lines of the old `vorlaquin` tables: each header of either table and every line up
// to the next other table header.
std::string strip_server_tables(std::string_view old_text) {
    std::string kept;
    bool inside = false;
    bool any_kept = false;
    std::size_t start = 0;
    while (start <= old_text.size()) {
        std::size_t end = old_text.find('\n', start);
        if (end == std::string_view::npos) end = old_text.size();
        std::string_view line = old_text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view head = trim_unicode(line);
        if (head.starts_with("[")) {
            inside = head.starts_with("[mcp_servers.vorlaquin]") ||
                     head.starts_with("[mcp_servers.vorlaquin.");
        }
        if (!inside) {
            if (any_kept) kept += '\n';
            kept += line;
            any_kept = true;
        }
        start = end + 1;
    }
    return kept;
}

std::string codex_text(std::string_view old_text, const McpInstallTarget& target) {
    std::string kept = strip_server_tables(old_text);
    while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back()))) kept.pop_back();
    std::string out = kept;
    if (!out.empty()) out += "\n\n";
    out += "[mcp_servers.vorlaquin]\n";
    out += "command = " + toml_basic_string(path_text(target.server_path)) + "\n";
    out += "args = []\n";
    out += "\n";
    out += "[mcp_servers.vorlaquin.env]\n";
    out += std::string(kDataDirVariable) + " = " + toml_basic_string(path_text(target.data_dir)) +
           "\n";
    return out;
}

Json server_entry(const McpInstallTarget& target) {
    const Json env = {{std::string(kDataDirVariable), path_text(target.data_dir)}};
    const std::string server = path_text(target.server_path);
    switch (target.client) {
        case McpClientId::claude_code:
            return {{"type", "stdio"}, {"command", server}, {"args", Json::array()}, {"env", env}};
        case McpClientId::opencode:
            return {{"type", "local"},
                    {"command", Json::array({server})},
                    {"enabled", true},
                    {"environment", env}};
        default:
            return {{"command", server}, {"args", Json::array()}, {"env", env}};
    }
}

engine::ApiResult<std::string> json_text(std::string_view old_text,
                                         const McpInstallTarget& target) {
    Json root = Json::object();
    if (!trim_unicode(old_text).empty()) {
        try {
            root = Json::parse(old_text);
        } catch (const Json::parse_error& e) {
            return unexpected(
                engine::api_error_invalid_input("the client config is not valid JSON (" +
                                                std::string(e.what()) + "); fix it and retry"));
        }
        if (!root.is_object()) {
            return unexpected(
                engine::api_error_invalid_input("the client config is not a JSON object"));
        }
    }
    const std::string key = target.client == McpClientId::opencode ? "mcp" : "mcpServers";
    if (!root.contains(key)) root[key] = Json::object();
    Json& servers = root[key];
    if (!servers.is_object()) {
        return unexpected(engine::api_error_invalid_input(
            "\"" + key + "\" in the client config is not an object"));
    }
    servers[std::string(kServerName)] = server_entry(target);
    // Members in byte order, two spaces per level, every character as it is.
    return root.dump(2) + "\n";
}

// ---- files

// The file a link stands for, so the link itself is kept.
engine::ApiResult<fs::path> resolve_link(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (auto real = real_path(path)) return *real;
    std::error_code ec;
    fs::path contents = fs::read_symlink(path, ec);
    if (ec) return unexpected(internal("cannot resolve " + path_text(path) + ": " + ec.message()));
    if (contents.is_absolute()) return contents;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return folder / contents;
}

// The old text, or none for a file that does not exist.
engine::ApiResult<std::optional<std::string>> read_old_text(const fs::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const auto failed = [&](std::string reason) {
        return unexpected(internal("cannot read " + path_text(file) + ": " + reason));
    };
    if (!fd) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return failed(os_error(errno));
    }
    auto text = read_at_most(fd.get(), kConfigReadLimit);
    if (!text) return failed(os_error(text.error()));
    if (text->size() > kConfigReadLimit) return failed(os_error(EFBIG));
    if (!is_valid_utf8(*text)) return failed("stream did not contain valid UTF-8");
    return std::optional<std::string>{std::move(*text)};
}

struct StampedNames {
    std::string secs;
    std::string pid_nanos;  // "{pid}-{nanos}"
};

StampedNames stamped_names() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = since.count() < 0
                           ? std::int64_t{0}
                           : std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    const auto secs = nanos / 1'000'000'000;
    return {std::to_string(secs), std::to_string(::getpid()) + "-" + std::to_string(nanos)};
}

bool exists_following_links(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string_view mcp_client_log_name(McpClientId client) {
    switch (client) {
        case McpClientId::claude_code:
            return "ClaudeCode";
        case McpClientId::codex:
            return "Codex";
        case McpClientId::opencode:
            return "OpenCode";
        case McpClientId::cursor:
            return "Cursor";
        case McpClientId::claude_desktop:
            return "ClaudeDesktop";
        case McpClientId::windsurf:
            return "Windsurf";
    }
    return "Unknown";
}

fs::path mcp_client_config_path(const fs::path& home, McpClientId client) {
    switch (client) {
        case McpClientId::claude_code:
            return home / ".claude.json";
        case McpClientId::codex:
            return home / ".codex" / "config.toml";
        case McpClientId::opencode:
            return home / ".config" / "opencode" / "opencode.json";
        case McpClientId::cursor:
            return home / ".cursor" / "mcp.json";
        case McpClientId::claude_desktop:
            return home / ".config" / "Claude" / "claude_desktop_config.json";
        case McpClientId::windsurf:
            return home / ".codeium" / "windsurf" / "mcp_config.json";
    }
    return home / ".claude.json";
}

std::string toml_basic_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

Result<void, int> write_new_file_synced(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return unexpected(errno);
    int error = 0;
    while (error == 0 && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
        } else if (n == 0) {
            error = EIO;  // a write that takes nothing would loop for ever
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    while (error == 0 && ::fsync(fd) != 0) {
        if (errno != EINTR) error = errno;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) return unexpected(error);
    return {};
}

engine::ApiStatus write_mcp_client_config(const McpInstallTarget& target, const fs::path& path) {
    const fs::path file = VQ_TRY(resolve_link(path));
    const std::optional<std::string> old_text = VQ_TRY(read_old_text(file));
    const std::string_view old_view = old_text ? std::string_view(*old_text) : "";
    const std::string new_text = target.client == McpClientId::codex
                                     ? codex_text(old_view, target)
                                     : VQ_TRY(json_text(old_view, target));

    const std::string name = path_text(file.filename());
    const StampedNames stamp = stamped_names();
    const fs::path folder = file.parent_path();
    if (old_text) {
        fs::path backup = folder / (name + ".vorlaquin-backup-" + stamp.secs);
        if (exists_following_links(backup)) {
            backup = folder / (name + ".vorlaquin-backup-" + stamp.secs + "-" + stamp.pid_nanos);
        }
        if (auto written = write_new_file_synced(backup, *old_text); !written) {
            return unexpected(
                internal("cannot back up " + path_text(file) + ": " + os_error(written.error())));
        }
    }

    if (folder.empty()) return unexpected(internal("config path has no parent"));
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return unexpected(internal("cannot create " + path_text(folder) + ": " + ec.message()));

    mode_t mode = 0600;
    if (struct stat st{}; ::stat(file.c_str(), &st) == 0) mode = st.st_mode & 07777;

    const fs::path temporary = folder / ("." + name + ".vorlaquin-tmp-" + stamp.pid_nanos);
    int failure = 0;
    if (auto written = write_new_file_synced(temporary, new_text); !written) {
        failure = written.error();
    } else if (::chmod(temporary.c_str(), mode) != 0 ||
               ::rename(temporary.c_str(), file.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return unexpected(internal("cannot write " + path_text(file) + ": " + os_error(failure)));
    }
    return {};
}

}  // namespace vorlaquin::desktop
