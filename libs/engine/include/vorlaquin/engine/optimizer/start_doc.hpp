// Starting the listing optimizer for a project: the fresh optimizer document the run begins from
// and what the start run gathers before its scout asks the AI for phrase ideas (the main locale's
// test market, the stored listing when it is in the market's listing language, the brand term of
// the app's name, whether a developer-console account reaches the app, the tracked phrases of one
// market).
//
// `load_stored_listing` and `start_optimizer_doc` take the engine's database lock for their
// database work only; `start_optimizer_doc` reads and writes the document in one transaction and
// announces the project after the commit. The other operations are pure and never fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::storage {
struct ProjectRow;
}

namespace vorlaquin::engine {

class Engine;

struct OptimizerStartInput {
    std::int64_t project_id = 0;
    Store store = Store::apple;
    std::string main_locale;
    std::string main_market;
    rules::Listing current;
    bool keywords_unknown = false;
    std::vector<std::string> brand_terms;
};

// The market, or `invalid_input` "no test market for locale \"{locale}\"" without one.
ApiResult<const rules::MarketInfo*> require_test_market(const rules::MarketInfo* market,
                                                        std::string_view locale);

// The project's stored listing of the locale (the locale exactly as given), none without a row.
ApiResult<std::optional<rules::Listing>> load_stored_listing(Engine& engine,
                                                             std::int64_t project_id,
                                                             std::string_view locale);

// The listing when its locale names the market's listing language: its keyword locale when set,
// else its first listing locale, else its search language (`rules::locales_match`).
std::optional<rules::Listing> listing_if_market_locale(std::optional<rules::Listing> listing,
                                                       const rules::MarketInfo& market);

// The brand term of an own app's name: the trimmed text before the first separator found of ":",
// " - ", " – " and " | " (tried in that order); none for other projects, without a separator, or
// when that text is empty.
std::vector<std::string> brand_terms_from_name(const storage::ProjectRow& project);

// Whether a developer-console account reaches the project's app (false for a project without a
// store app; a failing look-up counts as no).
bool has_console_link(Engine& engine, const storage::ProjectRow& project);

// The phrases of the (country, phrase) pairs whose country is exactly `country`, the first `n`.
std::vector<std::string> phrases_in_country(
    std::span<const std::pair<std::string, std::string>> pairs, std::string_view country,
    std::size_t n);

// Replaces the project's optimizer document by a fresh one in step `scouting` built from the
// input; only the publish record (`lastPublish`, `lastPublishedAt`, `lastPublishedVersion`) and the
// links of the previous document stay.
ApiStatus start_optimizer_doc(Engine& engine, std::int64_t project_id,
                              const OptimizerStartInput& input);

}  // namespace vorlaquin::engine
