// App Store Connect pricing: territories, priced products, price tables, price point ladders and
// their equalizations (reads), the on-disk ladder cache, and the price schedule writes.
//
// Every operation blocks its worker thread. "Today" is always the caller's (the engine passes the
// current day in US Pacific time). The writes do exactly what they are handed: which territories,
// points and dates to write is the publishing job's decision.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

struct AscTerritory {
    std::string id;        // "USA"
    std::string currency;  // empty when not given
    friend bool operator==(const AscTerritory&, const AscTerritory&) = default;
};

enum class ProductKind { InAppPurchase, Subscription };

struct AscPriceEntry {
    std::string id;
    std::string territory;
    std::string price_point_id;
    double customer_price = 0;
    std::optional<Day> start_date;  // none: since always
    std::optional<Day> end_date;    // none: open-ended; the entry holds up to this day
    bool preserved = false;
};

struct ScheduledPrice {
    std::string id;
    std::string price_point_id;
    double customer_price = 0;
    std::optional<Day> start_date;
    std::optional<Day> end_date;
    friend bool operator==(const ScheduledPrice&, const ScheduledPrice&) = default;
};

struct CurrentPrice {
    std::string price_point_id;
    double customer_price = 0;
    friend bool operator==(const CurrentPrice&, const CurrentPrice&) = default;
};

struct AscPriceTable {
    std::optional<std::string> base_territory;  // in-app purchases
    std::map<std::string, CurrentPrice> current;
    std::map<std::string, std::vector<ScheduledPrice>> scheduled;  // ascending by start
    std::map<std::string, Day> first_start;  // subscriptions: territories with only later prices
    std::set<std::string> manual;            // in-app purchases: current price set by hand
};

struct AscProduct {
    std::string id;
    std::string name;  // the id when the name is missing or empty
    std::string product_id;
    std::string product_type;  // inAppPurchaseType or subscriptionPeriod
    std::string state;
    std::optional<std::string> group;  // subscriptions: the group's reference name
    AscPriceTable prices;              // filled by the caller
    std::optional<std::string> price_error;
    ProductKind kind = ProductKind::InAppPurchase;
};

struct PricePoint {
    std::string id;
    double price = 0;
    friend bool operator==(const PricePoint&, const PricePoint&) = default;
};

// Territory to its points in ascending price order.
using PriceLadders = std::map<std::string, std::vector<PricePoint>>;
using EqualizedPrices = std::map<std::string, CurrentPrice>;

// --- reads ---

Result<std::vector<AscTerritory>, AscError> read_territories(const AscClient& client);
// Subscriptions (groups in order) first, then in-app purchases.
Result<std::vector<AscProduct>, AscError> list_priced_products(const AscClient& client,
                                                               std::string_view app_id);
// No price schedule (NotFound) is an empty table; no base territory is none.
Result<AscPriceTable, AscError> read_iap_price_table(const AscClient& client,
                                                     std::string_view iap_id, Day today);
Result<AscPriceTable, AscError> read_subscription_price_table(const AscClient& client,
                                                              std::string_view subscription_id,
                                                              Day today);
Result<PriceLadders, AscError> read_price_ladders(const AscClient& client, ProductKind kind,
                                                  std::string_view product_id);
// Per territory the most expensive of the points equal to `price_point_id`.
Result<EqualizedPrices, AscError> read_equalized_prices(const AscClient& client, ProductKind kind,
                                                        std::string_view price_point_id);
// Non-empty ASCII letters, digits, '-', '=' and '_'; else InvalidInput
// "invalid price point id '{id}'".
Result<std::string, AscError> check_price_point_id(std::string_view id);

// --- pure steps of the reads ---

// The "territory" relationship's id, else the "t" member of the JSON object the point's Base64 id
// (either alphabet, '=' ignored) encodes.
std::optional<std::string> price_point_territory(const nlohmann::json& point);
// The price records of `data` whose point is among the `included` points and whose territory is
// known; `relationship` names the point ("inAppPurchasePricePoint", "subscriptionPricePoint").
std::vector<AscPriceEntry> parse_price_entries(const std::vector<nlohmann::json>& data,
                                               const std::vector<nlohmann::json>& included,
                                               std::string_view relationship);
AscPriceTable iap_price_table(const std::vector<AscPriceEntry>& manual,
                              const std::vector<AscPriceEntry>& automatic, Day today);
AscPriceTable subscription_price_table(const std::vector<AscPriceEntry>& entries, Day today);
PriceLadders build_price_ladders(const std::vector<nlohmann::json>& points);

// --- ladder cache ---

// At least 90% of `expected` territories (at least one) have a non-empty ladder.
bool ladders_complete(const PriceLadders& ladders, std::uint64_t expected);

inline constexpr std::int64_t kLadderCacheMaxAgeSeconds = 604'800;

// One JSON file per product ("iap-{id}.json", "sub-{id}.json") in `folder`, kept for a week.
// Loads and saves through one cache are serialized; a save writes "{name}.json.tmp" and renames
// it over the file, so readers never see a partial file. Failures are logged, never returned.
class PricingLadderCache {
  public:
    explicit PricingLadderCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The ladders when the file is younger than a week by `now` (Unix seconds) and complete for
    // `expected_territories`; else none.
    std::optional<PriceLadders> load_ladders(ProductKind kind, std::string_view product_id,
                                             std::int64_t now,
                                             std::uint64_t expected_territories) const;
    void save_ladders(ProductKind kind, std::string_view product_id, std::int64_t at,
                      const PriceLadders& ladders) const;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    mutable std::mutex lock_;
};

// The compact cache file text of an entry, and its lenient reader.
std::string ladder_cache_text(std::int64_t at, const PriceLadders& ladders);
Result<std::pair<std::int64_t, PriceLadders>, std::string> parse_ladder_cache(
    std::string_view text);

// --- writes ---

struct IapManualPrice {
    std::string territory;
    std::string price_point_id;
    std::optional<Day> start_date;
    std::optional<Day> end_date;
};

struct SubscriptionTerritoryWrite {
    std::string territory;
    std::vector<ScheduledPrice> cancel;
    std::optional<std::string> price_point_id;
    std::optional<std::string> fallback_price_point_id;
    std::optional<Day> fallback_date;
    bool preserve_current_price = false;
};

struct TerritoryWriteOutcome {
    std::string territory;
    std::optional<std::string> error;
    std::optional<Day> start_date;
    friend bool operator==(const TerritoryWriteOutcome&, const TerritoryWriteOutcome&) = default;
};

struct CancelledPrices {
    std::uint64_t cancelled = 0;
    std::optional<Day> latest_kept_start;  // the latest start of changes Apple kept
};

// Replaces the in-app purchase's whole schedule; a list without a price in the base territory is
// InvalidInput "the schedule has no price in its base territory {base}" and sends nothing.
Result<void, AscError> replace_iap_price_schedule(const AscClient& client, std::string_view iap_id,
                                                  std::string_view base_territory,
                                                  const std::vector<IapManualPrice>& prices);

Result<CancelledPrices, AscError> cancel_scheduled_subscription_prices(
    const AscClient& client, const std::vector<ScheduledPrice>& changes);

Result<std::vector<TerritoryWriteOutcome>, AscError> write_subscription_prices(
    const AscClient& client, std::string_view subscription_id, std::optional<Day> start,
    const std::vector<SubscriptionTerritoryWrite>& writes,
    const std::function<void(std::uint64_t)>& progress, const std::function<bool()>& stopped);

nlohmann::json subscription_price_body(std::string_view subscription_id, std::string_view territory,
                                       std::string_view price_point_id, std::optional<Day> start,
                                       bool preserve_current_price);

// An error after `cancelled` changes were already cancelled, saying so.
AscError count_cancelled_in_error(AscError error, std::uint64_t cancelled);

}  // namespace vorlaquin::console_apple
