// The line protocol of the local IPC socket: one JSON text per line in each direction, requests
// shaped like JSON-RPC 2.0 (object or [id, method, params] array), responses and the one `event`
// notification written compactly without a line end (the writer adds it).
//
// A line that is not a request gives a fault text naming what is wrong and where (line and column,
// from 1), never the bytes read, so a token or key in a bad line is not echoed back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine::ipc {

using Json = nlohmann::json;

// The longest line read, its line feed counted.
inline constexpr std::size_t kMaxLineBytes = 4'194'304;
// Arrays and objects a request may nest, the request itself counted.
inline constexpr std::size_t kMaxRequestDepth = 127;

inline constexpr int kParseErrorCode = -32700;
inline constexpr int kTooLargeCode = -32600;
inline constexpr int kApiErrorCode = -32000;

struct Request {
    Json id;  // null when absent
    std::string method;
    Json params;  // null when absent
};

struct RpcError {
    int code = kApiErrorCode;
    std::string message;
    std::optional<ApiError> data;  // only with kApiErrorCode
};

struct Response {
    Json id;
    Result<Json, RpcError> outcome;
};

// The line without leading and trailing Unicode white space.
std::string_view trim_line(std::string_view line);

// Reads one trimmed line as a request; the failure is the -32700 message.
Result<Request, std::string> read_request(std::string_view line);

// Compact JSON in member order jsonrpc, id, result | error; "{}" when it cannot be written.
std::string encode_response(const Response& response);
std::string encode_error_response(const Json& id, RpcError error);
std::string encode_api_error_response(const Json& id, const ApiError& error);
// {"jsonrpc":"2.0","method":"event","params":{"channel":...,"payload":...}}; "{}" on failure.
std::string encode_notification(std::string_view channel, const Json& payload);

}  // namespace vorlaquin::engine::ipc
