// The settings save: the one operation that changes the settings document (settings.hpp).
//
// `apply_settings_patch` reads the current document, lays the patch over its object form, checks
// the result and the default markets, and writes the nine keys that mirror the document in one
// transaction: `markets.default.apple`, `markets.default.google`, `checks.auto_schedule`,
// `checks.auto_hour`, `alerts.min_delta`, `metrics.driver`, `checks.speed`, `ai.concurrency` and
// `app.settings`, all with the same `updated_at`. Every refusal comes before the first write, and a
// failed write rolls the others back, so a save that fails changes nothing.
//
// It runs on the open connection of the caller, who holds the engine's database lock for the whole
// call; it publishes no event and takes no lock of its own.
//
// Refusals (`invalid_input`, without action or details), in the order they are checked:
//     settings must be an object
//     unknown setting "x"                    (the first unknown top-level key in byte order)
//     the JSON reader's message              (wrong type, missing field, unknown name)
//     the global check schedule cannot be "inherit"
//     checkHour must be between 0 and 23
//     parallelApps must be between 1 and 4
//     aiConcurrency must be between 1 and 4
//     unknown Apple market "x" / unknown Google market "x"
// Storage failures come back through `storage_error_to_api`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::engine {

// Keys written by every save that nothing reads back.
inline constexpr std::string_view kAlertsMinDeltaKey = "alerts.min_delta";
inline constexpr std::string_view kMetricsDriverKey = "metrics.driver";
inline constexpr std::string_view kCheckSpeedKey = "checks.speed";
inline constexpr std::string_view kAiConcurrencyKey = "ai.concurrency";

// `patch`: any JSON value; an object whose top-level keys are field names (nested `alerts` and
// `defaultMarkets` may hold only some of theirs). Null clears `checkHour`, `aiProvider`, `aiModel`
// and `aiBinaryPath`; null for another field fails the read. Gives the new document with the
// default markets normalised and exactly the stores `apple` and `google`.
ApiResult<Settings> apply_settings_patch(storage::Connection& conn, const nlohmann::json& patch,
                                         UtcTime now);

// Each code trimmed of Unicode white space and ASCII lower-cased, looked up in the store's market
// catalogue, and kept once in order of first appearance. An unknown code fails with
// "unknown Apple market \"x\"" (or Google), quoting the entry as it came.
ApiResult<std::vector<std::string>> normalize_market_list(Store store,
                                                          const std::vector<std::string>& codes);

}  // namespace vorlaquin::engine
