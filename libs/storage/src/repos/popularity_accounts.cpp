#include "vorlaquin/storage/popularity_accounts.hpp"

#include <array>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {
namespace {

const std::string select_accounts =
    "SELECT " + std::string(popularity_account_columns) + " FROM popularity_accounts";
const std::string read_sql = select_accounts + " WHERE source = ?1";
const std::string list_sql = select_accounts + " ORDER BY id";

constexpr std::string_view upsert_sql =
    "INSERT INTO popularity_accounts (source, label, identity, keychain_ref, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT (source) DO UPDATE SET "
    "label = excluded.label, identity = excluded.identity, keychain_ref = excluded.keychain_ref, "
    "status = NULL, updated_at = excluded.updated_at";
constexpr std::string_view delete_sql = "DELETE FROM popularity_accounts WHERE source = ?1";
constexpr std::string_view status_sql =
    "UPDATE popularity_accounts SET status = ?2, last_tested_at = ?3, updated_at = ?3 "
    "WHERE source = ?1";

StorageResult<std::string> required(std::string_view text, std::string_view field) {
    const auto trimmed = trim_unicode(text);
    if (trimmed.empty()) return unexpected(empty_text_error(field));
    return std::string(trimmed);
}

StorageResult<PopularityAccountRow> account_reader(const Row& row) {
    return popularity_account_from_row(row);
}

}  // namespace

std::string_view popularity_account_name(PopularitySource source) {
    constexpr std::array<std::string_view, 3> names{"AppleAds", "GoogleAdsPlanner", "Imported"};
    return names[static_cast<std::size_t>(source)];
}

StorageResult<PopularityAccountRow> popularity_account_from_row(const Row& row, int first) {
    PopularityAccountRow a;
    VQ_TRY(row.read(first, a.id, a.label, a.identity, a.keychain_ref, a.status, a.last_tested_at,
                    a.created_at, a.updated_at, a.source));
    return a;
}

StorageResult<PopularityAccountRow> upsert_popularity_account(
    Connection& conn, PopularitySource source, std::string_view label,
    std::string_view keychain_ref, std::optional<std::string> identity, UtcTime now) {
    const auto trimmed_label = VQ_TRY(required(label, "account label"));
    const auto trimmed_ref = VQ_TRY(required(keychain_ref, "keychain reference"));
    VQ_TRY(execute(conn, upsert_sql, source, trimmed_label, identity, trimmed_ref, now));
    return found_or(read_popularity_account(conn, source), "popularity account", "upserted");
}

Status set_popularity_account_status(Connection& conn, PopularitySource source,
                                     std::string_view status, UtcTime tested_at) {
    if (VQ_TRY(execute(conn, status_sql, source, status, tested_at)) == 0) {
        return unexpected(StorageError::not_found("popularity account",
                                                  std::string(popularity_account_name(source))));
    }
    return {};
}

StorageResult<std::optional<PopularityAccountRow>> read_popularity_account(
    Connection& conn, PopularitySource source) {
    return query_optional(conn, read_sql, account_reader, source);
}

StorageResult<std::vector<PopularityAccountRow>> list_popularity_accounts(Connection& conn) {
    return query_list(conn, list_sql, account_reader);
}

Status delete_popularity_account(Connection& conn, PopularitySource source) {
    VQ_TRY(execute(conn, delete_sql, source));
    return {};
}

}  // namespace vorlaquin::storage
