#include "vorlaquin/storage/console_accounts.hpp"

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {
namespace {

const std::string select_account =
    "SELECT " + std::string(account_columns) + "store FROM console_accounts";
const std::string read_sql = select_account + " WHERE id = ?1";
const std::string list_sql = select_account + " WHERE ?1 IS NULL OR store = ?1 ORDER BY id";

constexpr std::string_view insert_sql =
    "INSERT INTO console_accounts (store, label, identity, keychain_ref, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?5)";
constexpr std::string_view status_sql =
    "UPDATE console_accounts SET status = ?2, last_tested_at = ?3, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view delete_sql = "DELETE FROM console_accounts WHERE id = ?1";

constexpr std::string_view entity = "console account";

StorageResult<ConsoleAccountRow> account_row(const Row& row) {
    return console_account_from_row(row);
}

}  // namespace

StorageResult<ConsoleAccountRow> console_account_from_row(const Row& row, int first) {
    ConsoleAccountRow a;
    VQ_TRY(row.read(first, a.id, a.label, a.identity, a.keychain_ref, a.status, a.last_tested_at,
                    a.created_at, a.updated_at, a.store));
    return a;
}

StorageResult<ValidatedAccount> validated_new_account(const NewAccount& account) {
    const auto label = trim_unicode(account.label);
    if (label.empty()) return unexpected(empty_text_error("account label"));
    const auto keychain_ref = trim_unicode(account.keychain_ref);
    if (keychain_ref.empty()) return unexpected(empty_text_error("keychain reference"));
    return ValidatedAccount{std::string(label), std::string(keychain_ref)};
}

StorageResult<ConsoleAccountRow> read_console_account(Connection& conn, std::int64_t id) {
    return found_or(query_optional(conn, read_sql, account_row, id), entity, id);
}

StorageResult<std::vector<ConsoleAccountRow>> list_console_account_rows(
    Connection& conn, std::optional<Store> store) {
    return query_list(conn, list_sql, account_row, store);
}

StorageResult<ConsoleAccountRow> insert_console_account(Connection& conn, Store store,
                                                        const NewAccount& account, UtcTime now) {
    const auto valid = VQ_TRY(validated_new_account(account));
    VQ_TRY(
        execute(conn, insert_sql, store, valid.label, account.identity, valid.keychain_ref, now));
    return read_console_account(conn, conn.last_insert_rowid());
}

Status set_console_account_status(Connection& conn, std::int64_t id, std::string_view status,
                                  UtcTime at) {
    if (VQ_TRY(execute(conn, status_sql, id, status, at)) == 0) {
        return unexpected(StorageError::not_found(std::string(entity), id));
    }
    return {};
}

StorageResult<std::int64_t> delete_console_account(Connection& conn, std::int64_t id) {
    return execute(conn, delete_sql, id);
}

}  // namespace vorlaquin::storage
