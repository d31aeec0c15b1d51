// The account operations behind the connection commands: listing, inserting, marking and deleting
// developer-console accounts, finding a known account again by identity, keeping the Play package
// names saved with a Play account's key, relinking the owner's unlinked projects, saving a
// popularity source's account, taking the tokens of a finished Google sign-in and connecting a
// Play reports bucket.
//
// Each operation is small; the command handlers (commands/connections.hpp) decide their order.
// Database steps hold the engine's database lock for their own statements and release it before
// any keychain call, network call or wait. Ids given as text are read with `parse_id` (kind
// "account" or "project"). Errors are ApiErrors; secrets never appear in one, nor in a log event.
// Blocking; safe to call from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/console_accounts.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"

namespace vorlaquin::engine {

class Engine;
struct ConsoleCredentials;
struct PopularityCredentials;

// The outcome of a credentials test, stored as "untested", "ok" or "error: {message}".
struct TestStatus {
    enum class State : std::uint8_t { untested, ok, error };
    State state = State::untested;
    std::string message;  // ok: the name the source gives the account; error: the failure
    friend bool operator==(const TestStatus&, const TestStatus&) = default;
};
std::string test_status_text(const TestStatus& status);

// The accounts of one store, or of both, ascending id.
ApiResult<std::vector<storage::ConsoleAccountRow>> list_console_accounts(
    Engine& engine, std::optional<Store> store);

// Reads and deletes the row in one hold of the lock (`not_found` "console account {id} not found"
// touches nothing else), then forgets its cached clients and deletes its secret, whose failure is
// the outcome although the row is gone. Linked projects become unlinked.
ApiStatus delete_console_account(Engine& engine, std::string_view account_id);

// The first row (in the given order) whose identity equals `identity` byte for byte.
std::optional<storage::ConsoleAccountRow> find_account_by_identity(
    const std::vector<storage::ConsoleAccountRow>& rows, std::string_view identity);

// Appends the trimmed name unless it is empty or already listed (case-sensitive).
void push_package_if_new(std::vector<std::string>& names, std::string_view name);

// For Play credentials of a known account: the secret to store, holding the new key file and the
// saved package names followed by the new ones. None for App Store Connect credentials, and when
// the saved secret does not read (logged at info level).
std::optional<std::string> merge_saved_play_packages(Engine& engine, std::string_view keychain_ref,
                                                     const ConsoleCredentials& credentials);

// Inserts the account and marks it "ok" in one transaction (a failure leaves no row); gives the
// row as inserted. `invalid_input` "account label must not be empty" / "keychain reference must not
// be empty" for blank ones.
ApiResult<storage::ConsoleAccountRow> insert_connected_account(Engine& engine, Store store,
                                                               std::string_view label,
                                                               std::optional<std::string> identity,
                                                               std::string_view keychain_ref,
                                                               UtcTime now);

// Status "ok" tested at `now`; `not_found` for an unknown id.
ApiStatus mark_console_account_ok(Engine& engine, std::int64_t account_id, UtcTime now);

// Runs the console sync, one project at a time in list order, for each own project of the store
// that has an app and no account. Never fails: a failure is logged and the next project tried.
void relink_unlinked_projects(Engine& engine, Store store);

// The trimmed name, or `invalid_input` "\"{name}\" isn't a package name. Use the id from the
// app's Play Store link, like com.example.app.".
ApiResult<std::string> check_package_name(std::string_view text);

// How messages name a Play account's service account: the key's client e-mail, else the row's
// identity (empty included), else its label.
std::string service_account_name(const storage::ConsoleAccountRow& account,
                                 std::string_view service_account_json);

// Adds the names to the package list saved with the account's key and writes the secret back
// (always, also when nothing was new). The secret's read error comes back unchanged.
ApiStatus add_play_packages(Engine& engine, std::string_view keychain_ref,
                            const std::vector<std::string>& package_names);

// Connects the project's Play account to a reports bucket: writes "analytics.bucket.{account id}"
// and clears the project's stored analytics and Play traffic, all in one transaction. Gives the
// project id. `invalid_input` "Only Google Play apps use a reports bucket." and "That isn't a Play
// Console reports bucket (gs://pubsite_prod_rev_…)."; a project without an account gets the
// error of find_play_account_for_package.
ApiResult<std::int64_t> connect_reports_bucket(Engine& engine, std::string_view project_id,
                                               std::string_view bucket);

// Google Ads planner credentials marked `fromSignIn` with the OAuth client and refresh token of the
// finished Google sign-in (`invalid_input` "Sign in with Google again." without one); any other
// credentials unchanged. The sign-in stays until clear_google_sign_in.
ApiResult<PopularityCredentials> resolve_sign_in_credentials(
    Engine& engine, const PopularityCredentials& credentials);
void clear_google_sign_in(Engine& engine);

// Upserts the source's account (status cleared) and stores the test's status text, in one
// transaction: on failure the row is as it was.
ApiStatus save_popularity_account(Engine& engine, storage::PopularitySource source,
                                  std::string_view label, std::optional<std::string> identity,
                                  std::string_view keychain_ref, UtcTime now,
                                  const TestStatus& outcome);

// The previous row when its keychain reference differs from the new one: its secret is no
// longer used.
std::optional<storage::PopularityAccountRow> superseded_account(
    const std::optional<storage::PopularityAccountRow>& previous, std::string_view keychain_ref);

}  // namespace vorlaquin::engine
