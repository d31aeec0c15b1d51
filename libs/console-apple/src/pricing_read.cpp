// The pricing reads: territories, priced products, price tables, ladders and equalizations.
#include "resources.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/pricing.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

std::string point_type_name(ProductKind kind) {
    return kind == ProductKind::InAppPurchase ? "inAppPurchasePricePoints"
                                              : "subscriptionPricePoints";
}

AscProduct product_from(const Json& item, ProductKind kind, const char* type_attribute) {
    AscProduct product;
    product.kind = kind;
    product.id = item.is_object() ? json_string(item, "id").value_or("") : "";
    product.name = string_attribute(item, "name").value_or("");
    if (product.name.empty()) product.name = product.id;
    product.product_id = string_attribute(item, "productId").value_or("");
    product.product_type = string_attribute(item, type_attribute).value_or("");
    product.state = string_attribute(item, "state").value_or("");
    return product;
}

// A single GET's /data/id, none when the resource is missing (NotFound) or has no string id.
Result<std::optional<std::string>, AscError> linked_id(const AscClient& client,
                                                       const std::string& path) {
    const std::string url = VQ_TRY(join_api_path(client, path));
    auto document = send_asc_request(client, netkit::HttpMethod::Get, url);
    if (!document) {
        if (document.error().kind == AscError::Kind::NotFound) return std::optional<std::string>();
        return unexpected(std::move(document.error()));
    }
    return string_at(*document, "/data/id");
}

Result<std::vector<AscPriceEntry>, AscError> read_schedule_prices(const AscClient& client,
                                                                  const std::string& schedule_id,
                                                                  std::string_view which) {
    const ResourcePages pages = VQ_TRY(get_all_pages(
        client, "v1/inAppPurchasePriceSchedules/" + schedule_id + "/" + std::string(which) +
                    "?include=inAppPurchasePricePoint,territory&fields[inAppPurchasePricePoints]="
                    "customerPrice,territory&limit=200"));
    return parse_price_entries(pages.data, pages.included, "inAppPurchasePricePoint");
}

}  // namespace

Result<std::vector<AscTerritory>, AscError> read_territories(const AscClient& client) {
    const ResourcePages pages =
        VQ_TRY(get_all_pages(client, "v1/territories?limit=200&fields[territories]=currency"));
    std::vector<AscTerritory> territories;
    for (const auto& item : pages.data) {
        auto id = item.is_object() ? json_string(item, "id") : std::nullopt;
        if (!id) continue;
        territories.push_back({std::move(*id), string_attribute(item, "currency").value_or("")});
    }
    return territories;
}

Result<std::vector<AscProduct>, AscError> list_priced_products(const AscClient& client,
                                                               std::string_view app_id) {
    VQ_TRY(check_resource_id(app_id));
    const std::string app(app_id);
    std::vector<AscProduct> products;
    const ResourcePages groups = VQ_TRY(get_all_pages(
        client, "v1/apps/" + app +
                    "/subscriptionGroups?limit=200&fields[subscriptionGroups]=referenceName"));
    for (const auto& group : groups.data) {
        const std::string reference = string_attribute(group, "referenceName").value_or("");
        const std::string group_id = VQ_TRY(resource_id(group));
        VQ_TRY(check_resource_id(group_id));
        const ResourcePages subscriptions = VQ_TRY(get_all_pages(
            client, "v1/subscriptionGroups/" + group_id +
                        "/subscriptions?limit=200&fields[subscriptions]=name,productId,"
                        "subscriptionPeriod,state"));
        for (const auto& item : subscriptions.data) {
            AscProduct product =
                product_from(item, ProductKind::Subscription, "subscriptionPeriod");
            product.group = reference;
            products.push_back(std::move(product));
        }
    }
    const ResourcePages purchases = VQ_TRY(get_all_pages(
        client, "v1/apps/" + app +
                    "/inAppPurchasesV2?limit=200&fields[inAppPurchases]=name,productId,"
                    "inAppPurchaseType,state"));
    for (const auto& item : purchases.data) {
        products.push_back(product_from(item, ProductKind::InAppPurchase, "inAppPurchaseType"));
    }
    return products;
}

Result<AscPriceTable, AscError> read_iap_price_table(const AscClient& client,
                                                     std::string_view iap_id, Day today) {
    VQ_TRY(check_resource_id(iap_id));
    const auto schedule_id =
        VQ_TRY(linked_id(client, "v2/inAppPurchases/" + std::string(iap_id) + "/iapPriceSchedule"));
    if (!schedule_id) return AscPriceTable{};
    VQ_TRY(check_resource_id(*schedule_id));
    const auto manual = VQ_TRY(read_schedule_prices(client, *schedule_id, "manualPrices"));
    const auto automatic = VQ_TRY(read_schedule_prices(client, *schedule_id, "automaticPrices"));
    auto base = VQ_TRY(
        linked_id(client, "v1/inAppPurchasePriceSchedules/" + *schedule_id + "/baseTerritory"));
    AscPriceTable table = iap_price_table(manual, automatic, today);
    table.base_territory = std::move(base);
    return table;
}

Result<AscPriceTable, AscError> read_subscription_price_table(const AscClient& client,
                                                              std::string_view subscription_id,
                                                              Day today) {
    VQ_TRY(check_resource_id(subscription_id));
    const ResourcePages pages = VQ_TRY(
        get_all_pages(client, "v1/subscriptions/" + std::string(subscription_id) +
                                  "/prices?include=subscriptionPricePoint,territory&fields["
                                  "subscriptionPricePoints]=customerPrice,territory&limit=200"));
    return subscription_price_table(
        parse_price_entries(pages.data, pages.included, "subscriptionPricePoint"), today);
}

Result<PriceLadders, AscError> read_price_ladders(const AscClient& client, ProductKind kind,
                                                  std::string_view product_id) {
    VQ_TRY(check_resource_id(product_id));
    const std::string product_path =
        kind == ProductKind::InAppPurchase
            ? "v2/inAppPurchases/" + std::string(product_id) + "/pricePoints"
            : "v1/subscriptions/" + std::string(product_id) + "/pricePoints";
    const ResourcePages pages =
        VQ_TRY(get_all_pages(client, product_path + "?limit=8000&include=territory&fields[" +
                                         point_type_name(kind) + "]=customerPrice,territory"));
    return build_price_ladders(pages.data);
}

Result<EqualizedPrices, AscError> read_equalized_prices(const AscClient& client, ProductKind kind,
                                                        std::string_view price_point_id) {
    const std::string id = VQ_TRY(check_price_point_id(price_point_id));
    const std::string type = point_type_name(kind);
    const ResourcePages pages = VQ_TRY(get_all_pages(
        client, "v1/" + type + "/" + id + "/equalizations?limit=200&include=territory&fields[" +
                    type + "]=customerPrice,territory"));
    EqualizedPrices prices;
    for (const auto& [territory, ladder] : build_price_ladders(pages.data)) {
        if (ladder.empty()) continue;
        prices[territory] = {ladder.back().id, ladder.back().price};
    }
    return prices;
}

}  // namespace vorlaquin::console_apple
