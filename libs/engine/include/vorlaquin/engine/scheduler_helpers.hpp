// Small engine operations that the scheduler shares with commands and workflows: single string
// settings, market codes, the scoring tuning, the popularity sources, and the queue-once variants
// that tell twin jobs apart by members of their payload rather than by kind alone.
//
// The database operations hold the engine's database lock for their statement or transaction only;
// the queue-once variants hold it across their twin check and insert, then announce the new row and
// wake the pump after releasing it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine {

// The value of `key` when it is a JSON string; none without a row; any other value is a storage
// JSON error.
storage::StorageResult<std::optional<std::string>> read_setting_string(storage::Connection& conn,
                                                                       std::string_view key);
// Stores `text` as a JSON string under the trimmed key with `updated_at` = `at`.
storage::Status write_setting_string(storage::Connection& conn, std::string_view key,
                                     std::string_view text, UtcTime at);
// The value of `key` as a time stored as a JSON string in RFC 3339 form; none without a row; any
// other value is a storage JSON error.
storage::StorageResult<std::optional<UtcTime>> read_setting_time(storage::Connection& conn,
                                                                 std::string_view key);
// Stores `time` as an RFC 3339 JSON string with `updated_at` = `time`.
storage::Status write_setting_time(storage::Connection& conn, std::string_view key, UtcTime time);

struct MarketCode {
    std::string country;                  // trimmed, ASCII lower case
    std::optional<std::string> language;  // Google Play only ("en" when the catalogue has none)
    friend bool operator==(const MarketCode&, const MarketCode&) = default;
};
// A known market of the store, else `invalid_input` "\"XX\" is not an App Store market.".
ApiResult<MarketCode> parse_market_code(Store store, std::string_view country);

// The current scoring tables, with their generic-word list installed.
ApiResult<std::shared_ptr<const rules::ScoringTables>> load_scoring_tuning(
    DataBundleSource& source);

// A copy of the registered popularity sources.
PopularityProviders list_popularity_providers(const Engine& engine);

// Whether an Apple Ads popularity account is connected.
ApiResult<bool> has_apple_ads_account(Engine& engine);
// Whether any of the rival apps (in order) has a stored public-review fetch for (store, its app id,
// market key); the first read error ends the walk with that error.
ApiResult<bool> rival_reviews_fetched(Engine& engine, Store store,
                                      const std::vector<std::string>& rival_app_ids,
                                      std::string_view market_key);

// Queue-once variants; each gives the new row, or none when an active twin exists.
// Twin: same project and the same payload as a whole.
ApiResult<std::optional<JobRow>> queue_search_terms_once(Engine& engine, std::int64_t project_id,
                                                         std::uint32_t days, bool manual);
// Twin: same project and the same payload members `task` and `country`. Gives the project id.
ApiResult<std::int64_t> queue_rival_reviews_once(Engine& engine, std::string_view project_id,
                                                 std::optional<std::string_view> country,
                                                 bool manual);
// Twin: same project, same kind text and the same payload members `task` and `review_id`.
ApiResult<std::optional<JobRow>> queue_review_job_once(Engine& engine, JobTask task, bool manual);

}  // namespace vorlaquin::engine
