// Play subscription and one-time product prices: reading products into flat price rows with a
// price per region, asking Play to convert one price into every region's, and writing new regional
// prices into one base plan or purchase option. Money travels in Google's form (currency code,
// whole units as text, nanos); only two decimal places survive a write.
//
// A price write reads the whole product and PATCHes it back whole, so two overlapping writes of
// one product would lose the first one's regions: the client serialises writes per product (the
// lock blocks the second writer's thread until the first PATCH is answered).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-google/client.hpp"

namespace vorlaquin::console_google {

struct PlayMoney {
    std::string currency;
    double amount = 0.0;  // major units
    friend bool operator==(const PlayMoney&, const PlayMoney&) = default;
};

enum class PlayOfferKind { base_plan, purchase_option };

struct PlayPriceRow {
    PlayOfferKind kind = PlayOfferKind::base_plan;
    std::string product_id;
    std::string offer_id;
    std::string name;
    std::string label;  // billing period, or "buy" / "rent"
    std::string state;
    std::map<std::string, PlayMoney> prices;  // by region code
};

struct PriceWriteResult {
    std::vector<std::string> updated;  // region codes, in order
    std::vector<std::string> missing;
    friend bool operator==(const PriceWriteResult&, const PriceWriteResult&) = default;
};

struct ConvertedPrices {
    std::map<std::string, PlayMoney> prices;
    std::string regions_version;  // "2022/02" when the answer names none
};

// Every product over at most 20 pages; a 20th page that names a next one is Unexpected
// "more than 20 pages of subscriptions" (or oneTimeProducts).
Result<std::vector<nlohmann::json>, PlayError> list_play_subscriptions(const PlayClient& client,
                                                                       std::string_view package);
Result<std::vector<nlohmann::json>, PlayError> list_play_one_time_products(
    const PlayClient& client, std::string_view package);

std::vector<PlayPriceRow> subscription_price_rows(const std::vector<nlohmann::json>& subscriptions);
std::vector<PlayPriceRow> one_time_price_rows(const std::vector<nlohmann::json>& products);

Result<ConvertedPrices, PlayError> convert_region_prices(const PlayClient& client,
                                                         std::string_view package,
                                                         const PlayMoney& price);

// Reads the product, sets the prices of the regions the offer has, and PATCHes the whole product
// back (nothing is sent when no region matched). Serialised per product within the client.
Result<PriceWriteResult, PlayError> write_offer_prices(
    const PlayClient& client, std::string_view package, PlayOfferKind kind,
    std::string_view product_id, std::string_view offer_id,
    const std::map<std::string, PlayMoney>& prices, std::string_view regions_version);

// Sets, in `product`, the prices of the regions its offer has an entry for; regions without one
// are reported missing and never added. NotFound "{offer_id_member} '{id}'" when the offer is not
// there, Unexpected "'{id}' has no {configs_member}" without its config array; `product` is left
// unchanged on failure.
Result<PriceWriteResult, PlayError> apply_region_prices(
    nlohmann::json& product, std::string_view offers_member, std::string_view offer_id_member,
    std::string_view offer_id, std::string_view configs_member,
    const std::map<std::string, PlayMoney>& prices);

// 1 to 150 bytes of ASCII letters, digits, ".", "-" and "_": else InvalidInput "invalid {} '{}'".
Result<void, PlayError> check_price_id(std::string_view label, std::string_view id);

nlohmann::json money_to_json(const PlayMoney& money);
std::optional<PlayMoney> money_from_json(const nlohmann::json& value);

}  // namespace vorlaquin::console_google
