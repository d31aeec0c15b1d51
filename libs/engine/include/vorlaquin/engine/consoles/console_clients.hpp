// The developer-console clients of connected accounts.
//
// The engine keeps one shared client per account, in `Engine::console_clients`, keyed by the
// account's keychain reference and built on first use from the secret in the keychain; every
// change to an account's secret is followed by `forget_console_client`, so no cached client
// outlives the key it was built from. The reports-bucket client is built anew for each use.
//
// Each cache lock is held only for a look-up or an insert, never while a client is built or the
// keychain is read. Safe to call from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::console_apple {
class AscClient;
}
namespace vorlaquin::console_google {
struct PlayClient;
struct PlayStorageClient;
struct PlayEndpointOverrides;
}  // namespace vorlaquin::console_google

namespace vorlaquin::engine {

class Engine;

// The engine's Google endpoint overrides, as the Play clients take them.
console_google::PlayEndpointOverrides play_endpoint_overrides(const Engine& engine);

struct PlayAccountClient {
    std::shared_ptr<const console_google::PlayClient> client;
    std::vector<std::string> package_names;  // saved with the account's key
};

// The Play account's client with its saved package names. The secret is read first (its errors,
// from read_google_secret, come back unchanged); a client that cannot be built is
// play_error_to_api of the failure and is not cached.
ApiResult<PlayAccountClient> google_console_client(Engine& engine, std::string_view keychain_ref);

// The App Store Connect account's client: a missing or unreadable secret is `console_not_connected`
// (read_apple_secret); a key that does not build is asc_error_to_api of the failure.
ApiResult<std::shared_ptr<const console_apple::AscClient>> apple_console_client(
    Engine& engine, std::string_view keychain_ref);

// A new reports-bucket client of the Play account (storage read-only scope), on the engine's
// storage endpoint when it holds one.
ApiResult<std::shared_ptr<const console_google::PlayStorageClient>> play_storage_client(
    Engine& engine, std::string_view keychain_ref);

}  // namespace vorlaquin::engine
