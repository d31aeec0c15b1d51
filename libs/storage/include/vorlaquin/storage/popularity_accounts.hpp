// Popularity accounts: at most one connected account per popularity source
// (`popularity_accounts`) with the result of its last connection test. The secret never enters
// the database: a row holds only the reference under which it sits in the system keychain.
//
// Operations take the connection the caller holds. Failures: InvalidInput "account label must not
// be empty" / "keychain reference must not be empty" (checked before any statement), NotFound
// "popularity account {name} not found", a constraint `Database` error for a keychain reference
// that another source's row holds, and `Database` for the rest (including an unknown stored
// source word).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct PopularityAccountRow {
    std::int64_t id = 0;
    std::string label;  // trimmed
    std::optional<std::string> identity;
    std::string keychain_ref;           // trimmed
    std::optional<std::string> status;  // none: not tested since the last connect
    std::optional<UtcTime> last_tested_at;
    UtcTime created_at;
    UtcTime updated_at;
    PopularitySource source = PopularitySource::apple_ads;

    bool operator==(const PopularityAccountRow&) const = default;
};

inline constexpr std::string_view popularity_account_columns =
    "id, label, identity, keychain_ref, status, last_tested_at, created_at, updated_at, source";

// The name a source's account goes by where it has no other: "AppleAds", "GoogleAdsPlanner",
// "Imported".
std::string_view popularity_account_name(PopularitySource source);

StorageResult<PopularityAccountRow> popularity_account_from_row(const Row& row, int first = 0);

// Connects the source's account, or replaces the label, identity (stored unchanged) and keychain
// reference of the one it has, clearing its status; id, created_at and last_tested_at stay.
// Gives the stored row.
StorageResult<PopularityAccountRow> upsert_popularity_account(
    Connection& conn, PopularitySource source, std::string_view label,
    std::string_view keychain_ref, std::optional<std::string> identity, UtcTime now);
// Records a test result at `tested_at` (last_tested_at and updated_at). NotFound names the
// source as AppleAds, GoogleAdsPlanner or Imported.
Status set_popularity_account_status(Connection& conn, PopularitySource source,
                                     std::string_view status, UtcTime tested_at);
StorageResult<std::optional<PopularityAccountRow>> read_popularity_account(Connection& conn,
                                                                           PopularitySource source);
// In id order.
StorageResult<std::vector<PopularityAccountRow>> list_popularity_accounts(Connection& conn);
// Removes the source's account row; a source without one is no failure.
Status delete_popularity_account(Connection& conn, PopularitySource source);

}  // namespace vorlaquin::storage
