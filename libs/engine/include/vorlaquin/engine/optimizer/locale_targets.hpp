// The locales a localization writes and how its AI work is split: the target locales of a scope,
// each locale's market, and batches of at most eight locales with no two of one market.
//
// `localize_target_locales` holds the engine's database lock only while it reads the project's
// markets; the rest is pure. The store tables and market catalogues are read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::size_t kLocalizeBatchMax = 8;

// One target locale that has a market in the store's locale table.
struct LocaleTarget {
    std::string locale;          // as passed in
    std::string country;         // the market's
    std::string listing_locale;  // the locale of the listing to write: the same text
    bool english = false;
    const rules::MarketInfo* market = nullptr;
};

// Each text trimmed; empty ones, those equal to `excluded` and repeats dropped (ASCII case
// ignored); the first form of a locale wins, order kept.
std::vector<std::string> clean_locale_list(const std::vector<std::string>& list,
                                           std::string_view excluded);

// The locales to localize into, without the main locale: the explicit ones when any are given
// (cleaned; nothing else is consulted even when none are left); else with `all_locales` the
// store's whole locale table; else the locale of each of the project's markets in market order
// (its keyword locale, else its first listing locale, else its search language), countries
// without a catalogue entry skipped. Storage failures are the only errors.
ApiResult<std::vector<std::string>> localize_target_locales(
    Engine& engine, std::int64_t project_id, Store store, std::string_view main_locale,
    const std::optional<std::vector<std::string>>& explicit_locales, bool all_locales);

// Appends `locale` unless an equal one (ASCII case ignored) is already listed.
void push_locale_once(std::vector<std::string>& list, std::string_view locale);

// True when the locale failed last time, or when no draft of it has got past `pending`.
bool still_to_localize(std::string_view locale, const OptimizerState& state);

// The locales still to do: the targets, then the failed locales, then those of pending drafts
// (each once, the first spelling kept), keeping those `still_to_localize`.
std::vector<std::string> remaining_locales(const std::vector<std::string>& targets,
                                           const OptimizerState& state);

// The target of a locale, or none when the store's locale table has no row for it.
std::optional<LocaleTarget> locale_target(Store store, std::string_view locale);

// Batches of at most eight targets, never two of one market: markets largest first, each target
// into the least-filled batch (the lowest on a tie) that has room and lacks its market, a new
// batch when none has; targets in input order inside each batch, empty batches dropped.
std::vector<std::vector<LocaleTarget>> plan_localize_batches(std::vector<LocaleTarget> targets);

}  // namespace vorlaquin::engine
