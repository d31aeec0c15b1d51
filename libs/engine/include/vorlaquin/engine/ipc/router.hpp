// The meaning of each IPC request: the protocol's own methods (`ping`, `auth`, `subscribe`,
// `methods`), the query methods that run as closures on the blocking pool, and everything else
// through the engine's query entry (`run_query`: async queries, `wait`, `dispatch`, dotted command
// names, `not_found` for the rest). Everything but `ping` and `auth` needs `auth` first.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/ipc/connection.hpp"
#include "vorlaquin/engine/ipc/protocol.hpp"

namespace vorlaquin::engine::ipc {

inline constexpr std::string_view kIpcVersion = "0.10.0";

// The API's method names, `dispatch` last (42).
std::span<const std::string_view> command_names();
// The protocol's own methods: ping, auth, wait, subscribe, methods.
std::span<const std::string_view> builtin_names();

// Equal when same length and same bytes; the time taken does not depend on where they differ.
bool tokens_match(std::string_view expected, std::string_view offered);

// Blocking: the caller runs it in its request task.
ApiResult<Json> route_request(const Request& request,
                              const std::shared_ptr<IpcConnection>& connection);

// The query closures: a JSON result, or none when `method` is not one of them.
std::optional<ApiResult<Json>> run_query_closure(Engine& engine, std::string_view method,
                                                 const Json& params);

// Starts the connection's event forwarder (once): every engine event becomes one `event` line.
void start_event_forwarder(const std::shared_ptr<IpcConnection>& connection);

}  // namespace vorlaquin::engine::ipc
