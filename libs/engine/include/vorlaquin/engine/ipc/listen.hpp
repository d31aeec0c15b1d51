// The local IPC endpoint: `mcp.sock` and its token file `mcp.token` in the data folder, made
// afresh at every start, and the accept loop that gives each connection (32 at once at most) a
// thread of its own. The token file is written as a temporary file with mode 0600 and renamed
// over the old one, so a planted link is replaced rather than followed and no client reads half a
// token. Stopping removes the socket, and the token file while it still holds this run's token.
#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/ipc/connection.hpp"

namespace vorlaquin::engine::ipc {

inline constexpr std::size_t kMaxConnections = 32;
inline constexpr std::string_view kSocketFileName = "mcp.sock";
inline constexpr std::string_view kTokenFileName = "mcp.token";

struct IpcServer {
    std::string endpoint;
    std::filesystem::path token_path;
    std::stop_source shutdown;
};

std::string ipc_endpoint_path(const std::filesystem::path& data_dir);

// One start attempt; on success the accept loop runs on a thread of its own.
ApiResult<IpcServer> open_ipc_endpoint(std::shared_ptr<Engine> engine, Runtime& runtime,
                                       ConnectionLimits limits = {});
// Repeats the attempt while it is a `conflict`, until 3 s after the first (on the engine's clock).
ApiResult<IpcServer> start_ipc_server(std::shared_ptr<Engine> engine, Runtime& runtime,
                                      ConnectionLimits limits = {});

// 64 lower-case hex digits from 32 bytes of the operating system's random source.
ApiResult<std::string> make_access_token();

// Writes `content` whole to `path` + ".tmp" with mode 0600, then renames it over `path`.
ApiStatus write_private_file(const std::filesystem::path& path, std::string_view content);

}  // namespace vorlaquin::engine::ipc
