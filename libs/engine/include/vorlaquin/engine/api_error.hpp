// ApiError: the one failure value of every command, query, IPC call and job body. A machine code
// (snake_case) that callers branch on, a message for the user, and optionally the fix the window
// can offer and the console account concerned.
//
// The conversions from lower layers decide the code and keep the source's own text as message;
// they never fail. Only `storage_error_to_api` logs (error level "storage failure", target
// `engine::api::error`) and only for failures that have no code of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::storage {
struct StorageError;
}
namespace vorlaquin::store_apple {
struct AppStoreError;
}
namespace vorlaquin::store_google {
struct PlayStoreError;
}
namespace vorlaquin::console_apple {
struct AscError;
}
namespace vorlaquin::console_google {
struct PlayError;
}

namespace vorlaquin::engine {

enum class ErrorAction { setup_ai, connect_console, replace_key, add_package };

std::string_view error_action_name(ErrorAction action);

struct ErrorDetails {
    std::string account_id;
    std::string account;
    std::string package_name;
    friend bool operator==(const ErrorDetails&, const ErrorDetails&) = default;
};

struct ApiError {
    std::string code;
    std::string message;
    std::optional<ErrorAction> action;
    std::optional<ErrorDetails> details;
    friend bool operator==(const ApiError&, const ApiError&) = default;
};

template <class T>
using ApiResult = Result<T, ApiError>;
using ApiStatus = ApiResult<void>;

// The codes written more than once in the engine.
namespace codes {
inline constexpr std::string_view not_found = "not_found";
inline constexpr std::string_view conflict = "conflict";
inline constexpr std::string_view invalid_input = "invalid_input";
inline constexpr std::string_view storage_error = "storage_error";
inline constexpr std::string_view internal = "internal";
inline constexpr std::string_view console_error = "console_error";
inline constexpr std::string_view console_not_connected = "console_not_connected";
inline constexpr std::string_view rate_limited = "rate_limited";
inline constexpr std::string_view store_error = "store_error";
inline constexpr std::string_view secret_store_error = "secret_store_error";
inline constexpr std::string_view unsupported = "unsupported";
inline constexpr std::string_view cancelled = "cancelled";
inline constexpr std::string_view popularity_error = "popularity_error";
}  // namespace codes

// Messages of broken invariants shared by every locked database step.
inline constexpr std::string_view kClosureDidNotRun = "database closure did not run";
inline constexpr std::string_view kTransactionDidNotRun = "transaction closure did not run";
// The message of a stopped job's `cancelled` error.
inline constexpr std::string_view kStoppedMessage = "stopped";

ApiError api_error(std::string_view code, std::string_view message);
ApiError api_error_invalid_input(std::string message);
ApiError internal_error(std::string message);
ApiError cancelled_error();

ApiError storage_error_to_api(storage::StorageError error);
ApiError store_apple_error_to_api(store_apple::AppStoreError error);
ApiError store_google_error_to_api(store_google::PlayStoreError error);
ApiError asc_error_to_api(console_apple::AscError error);
ApiError play_error_to_api(console_google::PlayError error);

// The wire form: "code" and "message" always, "action" and "details" only when set.
nlohmann::ordered_json api_error_json(const ApiError& error);

}  // namespace vorlaquin::engine
