// Developer-console accounts: an App Store Connect API key or a Google Play service account that
// the user connected (`console_accounts`). The secret never enters the database: a row holds the
// user's label, a non-secret identity (issuer id, key id or service-account e-mail) and the
// reference under which the secret sits in the system keychain, unique over all rows.
//
// Runs on the writer connection the caller holds; nothing opens a savepoint. Failures:
// InvalidInput "account label must not be empty" / "keychain reference must not be empty"
// (nothing written), NotFound "console account {id} not found", and `Database` unchanged for the
// rest - a reused keychain reference is a constraint violation, which the engine shows as a
// conflict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct ConsoleAccountRow {
    std::int64_t id = 0;
    Store store = Store::apple;
    std::string label;  // trimmed
    std::optional<std::string> identity;
    std::string keychain_ref;           // trimmed
    std::optional<std::string> status;  // "ok" after a successful test, else the failure text
    std::optional<UtcTime> last_tested_at;
    UtcTime created_at;
    UtcTime updated_at;  // insert or last status update

    bool operator==(const ConsoleAccountRow&) const = default;
};

// The account columns shared with the popularity accounts table; `store` follows as the ninth.
inline constexpr std::string_view account_columns =
    "id, label, identity, keychain_ref, status, last_tested_at, created_at, updated_at, ";

StorageResult<ConsoleAccountRow> console_account_from_row(const Row& row, int first = 0);

struct NewAccount {
    std::string label;
    std::string keychain_ref;
    std::optional<std::string> identity;  // stored unchanged
};

struct ValidatedAccount {
    std::string label;
    std::string keychain_ref;
};

// The label and keychain reference trimmed; the label is checked first.
StorageResult<ValidatedAccount> validated_new_account(const NewAccount& account);

StorageResult<ConsoleAccountRow> read_console_account(Connection& conn, std::int64_t id);
// In id order; all stores when `store` is none.
StorageResult<std::vector<ConsoleAccountRow>> list_console_account_rows(Connection& conn,
                                                                        std::optional<Store> store);
// Gives the stored row, with no status and no test time yet.
StorageResult<ConsoleAccountRow> insert_console_account(Connection& conn, Store store,
                                                        const NewAccount& account, UtcTime now);
// Records a test outcome at `at` (last_tested_at and updated_at).
Status set_console_account_status(Connection& conn, std::int64_t id, std::string_view status,
                                  UtcTime at);
// Gives the number of rows removed (0 or 1); projects linked to the account keep existing,
// unlinked.
StorageResult<std::int64_t> delete_console_account(Connection& conn, std::int64_t id);

}  // namespace vorlaquin::storage
