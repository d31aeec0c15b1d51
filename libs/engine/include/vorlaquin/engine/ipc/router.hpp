// The meaning of each IPC request: the protocol's own methods (`ping`, `auth`, `subscribe`,
// `methods`), the query methods that run as closures on the blocking pool, and everything else
// through the engine's query entry (`run_query`: async queries, `wait`, `dispatch`, dotted command
// names, `not_found` for the rest). Everything but `ping` and `auth` needs `auth` first.
// A query closure's database work never runs on the request's own thread: it goes to the blocking
// pool, and the request waits for its outcome.
#pragma once

#include <functional>
#include <memory>
#include <optional>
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

// A query method's work once its parameters are read: runs once, with the engine, on the
// blocking pool, and gives the method's JSON result or the view's error.
using QueryClosure = std::function<ApiResult<Json>(Engine&)>;

// The closure of one of the 25 query-closure methods, its parameters read in the method's order
// (the first bad one is the failure); none when `method` is not one of them.
std::optional<ApiResult<QueryClosure>> make_query_closure(std::string_view method,
                                                         const Json& params);

// Runs `closure` on the runtime's blocking pool (on the caller's thread without a runtime) and
// waits for it; a closure that ends abnormally gives `internal` "blocking database task failed: ".
ApiResult<Json> run_closure_blocking(Runtime* runtime, std::shared_ptr<Engine> engine,
                                     QueryClosure closure);

// Starts the connection's event forwarder (once): every engine event becomes one `event` line.
void start_event_forwarder(const std::shared_ptr<IpcConnection>& connection);

}  // namespace vorlaquin::engine::ipc
