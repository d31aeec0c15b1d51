#include "vorlaquin/engine/api_error.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/console-google/error.hpp"
#include "vorlaquin/storage/error.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-google/errors.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::array<std::string_view, 4> kActionNames{"setup_ai", "connect_console", "replace_key",
                                                       "add_package"};

ApiError with_code(std::string_view code, std::string message,
                   std::optional<ErrorAction> action = std::nullopt) {
    return ApiError{std::string(code), std::move(message), action, std::nullopt};
}

}  // namespace

std::string_view error_action_name(ErrorAction action) {
    return kActionNames[static_cast<std::size_t>(action)];
}

ApiError api_error(std::string_view code, std::string_view message) {
    return with_code(code, std::string(message));
}

ApiError api_error_invalid_input(std::string message) {
    return with_code(codes::invalid_input, std::move(message));
}

ApiError internal_error(std::string message) {
    return with_code(codes::internal, std::move(message));
}

ApiError cancelled_error() {
    return with_code(codes::cancelled, std::string(kStoppedMessage));
}

ApiError storage_error_to_api(storage::StorageError error) {
    using storage::StorageError;
    if (error.is<StorageError::NotFound>()) return with_code(codes::not_found, error.message());
    if (const auto* c = error.get<StorageError::Conflict>()) {
        return with_code(codes::conflict, c->text);
    }
    if (const auto* i = error.get<StorageError::InvalidInput>()) {
        return with_code(codes::invalid_input, i->text);
    }
    if (error.is_constraint_violation()) return with_code(codes::conflict, error.message());
    std::string text = error.message();
    log_event(LogLevel::error, "engine::api::error", "storage failure", {{"error", text}});
    return with_code(codes::storage_error, std::move(text));
}

ApiError store_apple_error_to_api(store_apple::AppStoreError error) {
    using K = store_apple::AppStoreError::Kind;
    std::string text = store_apple::display_app_store_error(error);
    switch (error.kind) {
        case K::Http:
            if (error.net.is(netkit::NetError::Kind::Blocked)) {
                return with_code(codes::rate_limited, std::move(text));
            }
            return with_code(codes::store_error, std::move(text));
        case K::NotFound:
            return with_code(codes::not_found, std::move(text));
        case K::InvalidInput:
            return with_code(codes::invalid_input, std::move(text));
        case K::Parse:
            break;
    }
    return with_code(codes::store_error, std::move(text));
}

ApiError store_google_error_to_api(store_google::PlayStoreError error) {
    using K = store_google::PlayStoreError::Kind;
    std::string text = store_google::display_store_google_error(error);
    switch (error.kind) {
        case K::Http:
            if (error.is_blocked()) return with_code(codes::rate_limited, std::move(text));
            return with_code(codes::store_error, std::move(text));
        case K::NotFound:
            return with_code(codes::not_found, std::move(text));
        case K::NotAppUrl:
            return with_code(codes::invalid_input, std::move(text));
        case K::Parse:
            break;
    }
    return with_code(codes::store_error, std::move(text));
}

ApiError asc_error_to_api(console_apple::AscError error) {
    using K = console_apple::AscError::Kind;
    std::string text = console_apple::display_asc_error(error);
    switch (error.kind) {
        case K::InvalidCredentials:
        case K::KeyRejected:
        case K::Denied:
            return with_code(codes::console_error, std::move(text), ErrorAction::replace_key);
        case K::NotFound:
            return with_code(codes::not_found, std::move(text));
        case K::RateLimited:
            return with_code(codes::rate_limited, std::move(text));
        default:
            return with_code(codes::console_error, std::move(text));
    }
}

ApiError play_error_to_api(console_google::PlayError error) {
    using K = console_google::PlayError::Kind;
    std::string text = console_google::display_play_error(error);
    switch (error.kind) {
        case K::InvalidCredentials:
        case K::SignInFailed:
        case K::TokenRejected:
        case K::Forbidden:
            return with_code(codes::console_error, std::move(text), ErrorAction::replace_key);
        case K::NotFound:
            return with_code(codes::not_found, std::move(text));
        case K::RateLimited:
            return with_code(codes::rate_limited, std::move(text));
        default:
            return with_code(codes::console_error, std::move(text));
    }
}

nlohmann::ordered_json api_error_json(const ApiError& error) {
    nlohmann::ordered_json out;
    out["code"] = error.code;
    out["message"] = error.message;
    if (error.action) out["action"] = std::string(error_action_name(*error.action));
    if (error.details) {
        nlohmann::ordered_json details;
        details["accountId"] = error.details->account_id;
        details["account"] = error.details->account;
        details["packageName"] = error.details->package_name;
        out["details"] = std::move(details);
    }
    return out;
}

}  // namespace vorlaquin::engine
