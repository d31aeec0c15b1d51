#include "vorlaquin/console-google/pricing.hpp"

#include <cmath>
#include <limits>

#include "decode.hpp"
#include "vorlaquin/base/json.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;
using netkit::HttpMethod;

constexpr int kMaxPages = 20;
constexpr std::string_view kDefaultRegionsVersion = "2022/02";

// Reads every page of `member` under `path`.
Result<std::vector<Json>, PlayError> list_all(const PlayClient& client, std::string_view package,
                                              std::string_view collection) {
    const std::string name = VQ_TRY(checked_package_name(package));
    const std::string path = "applications/" + name + "/" + std::string(collection);
    std::vector<Json> out;
    std::optional<std::string> token;
    for (int page = 1;; ++page) {
        QueryPairs query{{"pageSize", "1000"}};
        if (token) query.emplace_back("pageToken", *token);
        const Json answer =
            VQ_TRY(send_play_request(client, HttpMethod::Get, path, query, nullptr));
        if (answer.is_object()) {
            if (auto items = answer.find(collection); items != answer.end() && items->is_array()) {
                for (const Json& item : *items) out.push_back(item);
            }
        }
        token = answer.is_object() ? json_string(answer, "nextPageToken") : std::nullopt;
        if (!token || token->empty()) return out;
        if (page == kMaxPages) {
            return unexpected(PlayError::of(
                K::Unexpected,
                "more than " + std::to_string(kMaxPages) + " pages of " + std::string(collection)));
        }
    }
}

std::string product_name(const Json& product, const std::string& product_id) {
    const Json* chosen = nullptr;
    if (auto listings = product.find("listings");
        listings != product.end() && listings->is_array() && !listings->empty()) {
        for (const Json& listing : *listings) {
            auto code = listing.is_object() ? json_string(listing, "languageCode") : std::nullopt;
            if (code && code->starts_with("en")) {
                chosen = &listing;
                break;
            }
        }
        if (!chosen) chosen = &listings->front();
    }
    if (chosen && chosen->is_object()) {
        if (auto title = json_string(*chosen, "title"); title && !title->empty()) return *title;
    }
    return product_id;
}

std::string billing_period(const Json& plan) {
    const std::pair<const char*, const char*> types[] = {
        {"autoRenewingBasePlanType", ""},
        {"prepaidBasePlanType", "prepaid "},
        {"installmentsBasePlanType", "installments "},
    };
    for (const auto& [member, prefix] : types) {
        auto it = plan.find(member);
        if (it == plan.end() || !it->is_object()) continue;
        if (auto period = json_string(*it, "billingPeriodDuration")) return prefix + *period;
    }
    return {};
}

std::map<std::string, PlayMoney> regional_prices(const Json& offer, std::string_view member) {
    std::map<std::string, PlayMoney> prices;
    auto configs = offer.find(member);
    if (configs == offer.end() || !configs->is_array()) return prices;
    for (const Json& entry : *configs) {
        if (!entry.is_object()) continue;
        if (json_bool(entry, "newSubscriberAvailability") == false) continue;
        if (auto availability = json_string(entry, "availability");
            availability && *availability != "AVAILABLE") {
            continue;
        }
        auto region = json_string(entry, "regionCode");
        if (!region || region->empty()) continue;
        auto price = entry.find("price");
        if (price == entry.end()) continue;
        auto money = money_from_json(*price);
        if (!money) continue;
        prices.insert_or_assign(*region, std::move(*money));
    }
    return prices;
}

struct OfferShape {
    PlayOfferKind kind;
    const char* offers;      // the offer array of the product
    const char* offer_id;    // the id member of an offer
    const char* configs;     // the regional config array of an offer
    const char* label;       // the id's name in messages
    const char* read_path;   // the product's collection when read
    const char* write_path;  // ... and when written
};

constexpr OfferShape kBasePlans{PlayOfferKind::base_plan, "basePlans", "basePlanId",
                                "regionalConfigs",        "base plan", "subscriptions",
                                "subscriptions"};
constexpr OfferShape kPurchaseOptions{PlayOfferKind::purchase_option,
                                      "purchaseOptions",
                                      "purchaseOptionId",
                                      "regionalPricingAndAvailabilityConfigs",
                                      "purchase option",
                                      "oneTimeProducts",
                                      "onetimeproducts"};

std::vector<PlayPriceRow> price_rows(const std::vector<Json>& products, const OfferShape& shape) {
    std::vector<PlayPriceRow> rows;
    for (const Json& product : products) {
        if (!product.is_object()) continue;
        const std::string product_id = json_string(product, "productId").value_or("");
        const std::string name = product_name(product, product_id);
        auto offers = product.find(shape.offers);
        if (offers == product.end() || !offers->is_array()) continue;
        for (const Json& offer : *offers) {
            if (!offer.is_object()) continue;
            PlayPriceRow row;
            row.kind = shape.kind;
            row.product_id = product_id;
            row.offer_id = json_string(offer, shape.offer_id).value_or("");
            row.name = name;
            row.label = shape.kind == PlayOfferKind::base_plan
                            ? billing_period(offer)
                            : (offer.contains("rentOption") ? "rent" : "buy");
            row.state = json_string(offer, "state").value_or("");
            row.prices = regional_prices(offer, shape.configs);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace

Json money_to_json(const PlayMoney& money) {
    double scaled = money.amount * 100.0;
    std::int64_t minor = 0;
    if (!std::isnan(scaled)) {
        scaled = std::round(scaled);  // halves away from zero
        constexpr double kMax = 9223372036854775807.0;
        if (scaled >= kMax) {
            minor = std::numeric_limits<std::int64_t>::max();
        } else if (scaled <= -kMax) {
            minor = std::numeric_limits<std::int64_t>::min();
        } else {
            minor = static_cast<std::int64_t>(scaled);
        }
    }
    Json out = Json::object();
    out["currencyCode"] = money.currency;
    out["units"] = std::to_string(minor / 100);
    out["nanos"] = static_cast<std::int64_t>(minor % 100) * 10'000'000;
    return out;
}

std::optional<PlayMoney> money_from_json(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto currency = json_string(value, "currencyCode");
    if (!currency) return std::nullopt;
    std::int64_t units = 0;
    if (auto it = value.find("units"); it != value.end()) {
        auto read = detail::integer_or_decimal_text(*it);
        if (!read) return std::nullopt;
        units = *read;
    }
    std::int64_t nanos = 0;
    if (auto it = value.find("nanos");
        it != value.end() && it->is_number_integer() &&
        !(it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX)) {
        nanos = it->get<std::int64_t>();
    }
    const double amount = static_cast<double>(units) + static_cast<double>(nanos) / 1e9;
    if (!std::isfinite(amount)) return std::nullopt;
    return PlayMoney{std::move(*currency), amount};
}

Result<std::vector<Json>, PlayError> list_play_subscriptions(const PlayClient& client,
                                                             std::string_view package) {
    return list_all(client, package, "subscriptions");
}

Result<std::vector<Json>, PlayError> list_play_one_time_products(const PlayClient& client,
                                                                 std::string_view package) {
    return list_all(client, package, "oneTimeProducts");
}

std::vector<PlayPriceRow> subscription_price_rows(const std::vector<Json>& subscriptions) {
    return price_rows(subscriptions, kBasePlans);
}

std::vector<PlayPriceRow> one_time_price_rows(const std::vector<Json>& products) {
    return price_rows(products, kPurchaseOptions);
}

Result<ConvertedPrices, PlayError> convert_region_prices(const PlayClient& client,
                                                         std::string_view package,
                                                         const PlayMoney& price) {
    const std::string name = VQ_TRY(checked_package_name(package));
    Json body = Json::object();
    body["price"] = money_to_json(price);
    const Json answer = VQ_TRY(
        send_play_request(client, HttpMethod::Post,
                          "applications/" + name + "/pricing:convertRegionPrices", {}, &body));
    ConvertedPrices out;
    out.regions_version = std::string(kDefaultRegionsVersion);
    if (!answer.is_object()) return out;
    if (auto converted = answer.find("convertedRegionPrices");
        converted != answer.end() && converted->is_object()) {
        for (const auto& [region, entry] : converted->items()) {
            if (!entry.is_object()) continue;
            auto money = entry.find("price");
            if (money == entry.end()) continue;
            if (auto read = money_from_json(*money)) out.prices.insert_or_assign(region, *read);
        }
    }
    const auto pointer = Json::json_pointer("/regionVersion/version");
    if (answer.contains(pointer) && answer[pointer].is_string()) {
        out.regions_version = answer[pointer].get<std::string>();
    }
    return out;
}

Result<void, PlayError> check_price_id(std::string_view label, std::string_view id) {
    bool ok = !id.empty() && id.size() <= 150;
    for (char c : id) {
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_');
    }
    if (!ok) {
        return unexpected(PlayError::of(
            K::InvalidInput, "invalid " + std::string(label) + " '" + std::string(id) + "'"));
    }
    return {};
}

Result<PriceWriteResult, PlayError> apply_region_prices(
    Json& product, std::string_view offers_member, std::string_view offer_id_member,
    std::string_view offer_id, std::string_view configs_member,
    const std::map<std::string, PlayMoney>& prices) {
    Json* offer = nullptr;
    if (product.is_object()) {
        if (auto offers = product.find(offers_member);
            offers != product.end() && offers->is_array()) {
            for (Json& element : *offers) {
                if (!element.is_object()) continue;
                if (json_string(element, offer_id_member) == std::string(offer_id)) {
                    offer = &element;
                    break;
                }
            }
        }
    }
    if (!offer) {
        return unexpected(PlayError::of(
            K::NotFound, std::string(offer_id_member) + " '" + std::string(offer_id) + "'"));
    }
    auto configs = offer->find(configs_member);
    if (configs == offer->end() || !configs->is_array()) {
        return unexpected(PlayError::of(K::Unexpected, "'" + std::string(offer_id) + "' has no " +
                                                           std::string(configs_member)));
    }
    PriceWriteResult result;
    for (const auto& [region, money] : prices) {
        Json* entry = nullptr;
        for (Json& candidate : *configs) {
            if (candidate.is_object() && json_string(candidate, "regionCode") == region) {
                entry = &candidate;
                break;
            }
        }
        if (!entry) {
            result.missing.push_back(region);
            continue;
        }
        (*entry)["price"] = money_to_json(money);
        result.updated.push_back(region);
    }
    return result;
}

Result<PriceWriteResult, PlayError> write_offer_prices(
    const PlayClient& client, std::string_view package, PlayOfferKind kind,
    std::string_view product_id, std::string_view offer_id,
    const std::map<std::string, PlayMoney>& prices, std::string_view regions_version) {
    const OfferShape& shape = kind == PlayOfferKind::base_plan ? kBasePlans : kPurchaseOptions;
    const std::string name = VQ_TRY(checked_package_name(package));
    VQ_TRY(check_price_id("product", product_id));
    VQ_TRY(check_price_id(shape.label, offer_id));
    const std::string product_key = name + "/" + std::string(product_id);
    auto lock_owner = client.price_locks->lock_for(product_key);
    std::lock_guard lock(*lock_owner);

    Json product = VQ_TRY(send_play_request(
        client, HttpMethod::Get,
        "applications/" + name + "/" + shape.read_path + "/" + std::string(product_id), {},
        nullptr));
    PriceWriteResult result = VQ_TRY(apply_region_prices(product, shape.offers, shape.offer_id,
                                                         offer_id, shape.configs, prices));
    if (result.updated.empty()) return result;
    VQ_TRY(send_play_request(
        client, HttpMethod::Patch,
        "applications/" + name + "/" + shape.write_path + "/" + std::string(product_id),
        {{"updateMask", shape.offers}, {"regionsVersion.version", std::string(regions_version)}},
        &product));
    return result;
}

}  // namespace vorlaquin::console_google
