// Developer-console secrets and account resolution.
//
// A console account's secret lives in the SecretStore under the account row's `keychain_ref`,
// never in the database: `GoogleSecret` for a Google Play service account (its key file and the
// package names the owner added), `AppleSecret` for an App Store Connect API key. Both are stored
// as compact JSON objects with exactly their members, in declaration order.
//
// Every project-level console feature starts with `project_console_account`: a linked project gets
// its account, an unlinked one an error whose code, message, action and details tell the user what
// to do. Nothing here caches; each call reads the database or the keychain again. Database steps
// hold the engine's database lock for one query; the keychain is never read under it. Safe to call
// from any thread; blocking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/console_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class SecretStore;

struct GoogleSecret {
    std::string service_account_json;        // the key file's text as given
    std::vector<std::string> package_names;  // in the order added, without repeats
    friend bool operator==(const GoogleSecret&, const GoogleSecret&) = default;
};

struct AppleSecret {
    std::string issuer_id;
    std::string key_id;
    std::string private_key_pem;
    friend bool operator==(const AppleSecret&, const AppleSecret&) = default;
};

inline constexpr std::string_view kSecretMissingMessage =
    "Console credentials are missing from the keychain. Reconnect the account.";
inline constexpr std::string_view kSecretUnreadableMessage =
    "Stored console credentials are unreadable. Reconnect the account.";
// The message of `project_console_account` for a project without an account.
inline constexpr std::string_view kConnectAccountMessage =
    "Connect a developer account that can edit this app.";

// {"serviceAccountJson":…,"packageNames":[…]}, compact.
std::string write_google_secret_json(std::string_view service_account_json,
                                     const std::vector<std::string>& package_names);
// {"issuerId":…,"keyId":…,"privateKeyPem":…}, compact.
std::string write_apple_secret_json(const AppleSecret& secret);

// The stored forms read back: white space around tokens and unknown members are accepted; a
// missing, repeated or mistyped member (null included), text that is not one JSON object, or
// anything after it gives none.
std::optional<GoogleSecret> parse_google_secret(std::string_view text);
std::optional<AppleSecret> parse_apple_secret(std::string_view text);

// `console_not_connected` with `message` and the action `connect_console`.
ApiError console_not_connected_error(std::string_view message);

// The account's secret: the store's own error unchanged, `console_not_connected` with
// kSecretMissingMessage for no entry or kSecretUnreadableMessage for one that does not read
// (the reading failure is not logged). Touches neither the database nor any cache.
ApiResult<GoogleSecret> read_google_secret(SecretStore& secrets, std::string_view keychain_ref);
ApiResult<AppleSecret> read_apple_secret(SecretStore& secrets, std::string_view keychain_ref);

// The Google Play accounts, ascending id.
ApiResult<std::vector<storage::ConsoleAccountRow>> list_play_accounts(Engine& engine);

// The project's linked account, whatever its store (`not_found` "console account {id} not found"
// when the row is gone); a project without a link gets the error of
// `find_play_account_for_package` for kConnectAccountMessage. Linking is the console sync's job,
// never this function's.
ApiResult<storage::ConsoleAccountRow> project_console_account(Engine& engine,
                                                              const storage::ProjectRow& project);

// The error for a project without a linked account, always: for an own Google Play project with a
// package that no connected Play account lists, the package hint (`add_package` with details)
// naming the first Play account; otherwise `console_not_connected` with `message`. Never fails
// otherwise: accounts whose secret does not read are passed over, a failed account list is logged.
ApiError find_play_account_for_package(Engine& engine, const storage::ProjectRow& project,
                                       std::string_view message);

// "analytics.bucket.{account id}".
std::string reports_bucket_key(std::int64_t account_id);
// The reports bucket connected to the Play account; none without an account id (the database is
// then not read) or without the setting. A stored value that is not a JSON string is a storage
// error.
ApiResult<std::optional<std::string>> read_reports_bucket(Engine& engine,
                                                          std::optional<std::int64_t> account_id);

}  // namespace vorlaquin::engine
