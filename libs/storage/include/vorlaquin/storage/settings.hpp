// Application settings: one JSON value per key in the `settings` table, plus typed access to the
// keys the storage layer names itself. A missing key is never an error (each typed reader has its
// default); a stored value of the wrong shape is `Json`; a blank key on save is InvalidInput.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

inline constexpr std::string_view auto_schedule_key = "checks.auto_schedule";
inline constexpr std::string_view auto_hour_key = "checks.auto_hour";
inline constexpr std::string_view retention_days_key = "retention.history_days";
// "markets.default.apple" / "markets.default.google".
std::string default_markets_key(Store store);

// The key trimmed of Unicode white space; empty: InvalidInput "setting key must not be empty".
StorageResult<std::string> trimmed_setting_key(std::string_view key);

// The stored JSON value of `key` (bound unchanged), or none. Unparsable text is `Json`.
StorageResult<std::optional<nlohmann::json>> read_setting(Connection& conn, std::string_view key);
// Stores `value` as compact JSON under the trimmed key; updated_at moves to `now` on every save.
Status save_setting(Connection& conn, std::string_view key, const nlohmann::json& value,
                    UtcTime now);
// Stores JSON text written by the caller (a document whose member order matters) under the
// trimmed key; text that is not JSON fails the table's check and is refused.
Status save_setting_text(Connection& conn, std::string_view key, std::string_view json_text,
                         UtcTime now);
// True when a row was deleted (the key is bound unchanged).
StorageResult<bool> delete_setting(Connection& conn, std::string_view key);

// Absent: off.
StorageResult<CheckSchedule> read_auto_check_schedule(Connection& conn);
Status save_auto_check_schedule(Connection& conn, CheckSchedule schedule, UtcTime now);
// Absent or null: none; 24..255 read as none; negatives, above 255 or non-integers are `Json`.
StorageResult<std::optional<std::uint8_t>> read_auto_check_hour(Connection& conn);
// An hour above 23 is InvalidInput "check hour must be 0-23"; none stores null.
Status save_auto_check_hour(Connection& conn, std::optional<std::uint8_t> hour, UtcTime now);
// The stored list of country codes (unvalidated); absent: empty.
StorageResult<std::vector<std::string>> read_default_markets(Connection& conn, Store store);
// Stores the list as given, as a JSON array of texts.
Status save_default_markets(Connection& conn, Store store, const std::vector<std::string>& markets,
                            UtcTime now);

}  // namespace vorlaquin::storage
