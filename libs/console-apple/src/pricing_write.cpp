// The pricing writes: an in-app purchase's whole price schedule, and subscription prices one
// territory at a time (cancelling scheduled changes first, respecting the ones Apple keeps).
#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/pricing.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

using WriteJson = nlohmann::json;

WriteJson linkage(std::string_view type, std::string_view id) {
    return {{"data", {{"id", id}, {"type", type}}}};
}

WriteJson day_or_null(const std::optional<Day>& day) {
    return day ? WriteJson(format_day(*day)) : WriteJson(nullptr);
}

bool is_api_409(const AscError& error) {
    return error.kind == AscError::Kind::Api && error.status == 409;
}

// Apple refuses to delete a scheduled change that is already close: 409 naming a future change
// and its deletion.
bool keeps_future_change(const AscError& error) {
    if (!is_api_409(error)) return false;
    const std::string lower = ascii_lower(error.text);
    return lower.find("future") != std::string::npos && lower.find("delet") != std::string::npos;
}

// The first "%Y-%m-%d" date after "on or after" in a 409 refusal of a start date.
std::optional<Day> earliest_accepted_day(const AscError& error) {
    if (!is_api_409(error)) return std::nullopt;
    const std::string lower = ascii_lower(error.text);
    const auto at = lower.find("on or after");
    if (at == std::string::npos) return std::nullopt;
    const std::string_view rest = std::string_view(lower).substr(at + 11);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i + 10 <= rest.size(); ++i) {
        const std::string_view candidate = rest.substr(i, 10);
        bool shape = candidate[4] == '-' && candidate[7] == '-';
        for (std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) shape = shape && digit(candidate[k]);
        if (!shape) continue;
        if (auto day = parse_day(candidate)) return day;
    }
    return std::nullopt;
}

bool ends_whole_write(const AscError& error) {
    using Kind = AscError::Kind;
    return error.kind == Kind::KeyRejected || error.kind == Kind::Denied ||
           error.kind == Kind::RateLimited || error.kind == Kind::RefusedHost;
}

Result<void, AscError> post_subscription_price(const AscClient& client, const WriteJson& body) {
    const std::string url = VQ_TRY(join_api_path(client, "v1/subscriptionPrices"));
    VQ_TRY(send_asc_request(client, netkit::HttpMethod::Post, url, &body));
    return {};
}

// One territory: cancel, choose the point and the start, create (once more at the day Apple
// names). Gives the start sent, none when nothing was to be set.
Result<std::optional<Day>, AscError> write_territory(const AscClient& client,
                                                     std::string_view subscription_id,
                                                     std::optional<Day> requested,
                                                     std::optional<Day>& earliest,
                                                     const SubscriptionTerritoryWrite& write) {
    const CancelledPrices cancelled =
        VQ_TRY(cancel_scheduled_subscription_prices(client, write.cancel));
    const std::optional<Day> kept = cancelled.latest_kept_start;
    std::optional<std::string> point = write.price_point_id;
    if (!point) {
        if (kept == write.fallback_date) return std::optional<Day>();
        point = write.fallback_price_point_id;
    }
    if (!point) return std::optional<Day>();

    std::optional<Day> start;
    if (!kept || (requested && *kept < *requested)) {
        start = requested;
        if (start && earliest && *earliest > *start) start = earliest;
    } else {
        start = *kept + std::chrono::days(1);
        if (earliest && *earliest > *start) start = earliest;
    }
    auto sent = post_subscription_price(
        client, subscription_price_body(subscription_id, write.territory, *point, start,
                                        write.preserve_current_price));
    if (!sent) {
        const auto accepted = earliest_accepted_day(sent.error());
        if (!accepted || (start && *start >= *accepted)) {
            return unexpected(
                count_cancelled_in_error(std::move(sent.error()), cancelled.cancelled));
        }
        earliest = accepted;
        start = accepted;
        auto again = post_subscription_price(
            client, subscription_price_body(subscription_id, write.territory, *point, start,
                                            write.preserve_current_price));
        if (!again) {
            return unexpected(
                count_cancelled_in_error(std::move(again.error()), cancelled.cancelled));
        }
    }
    return start;
}

}  // namespace

AscError count_cancelled_in_error(AscError error, std::uint64_t cancelled) {
    if (cancelled == 0 || ends_whole_write(error)) return error;
    const std::string suffix =
        " (" + std::to_string(cancelled) + " scheduled change(s) were already cancelled)";
    if (error.kind == AscError::Kind::Api) {
        error.text += suffix;
        return error;
    }
    return AscError::invalid_input(display_asc_error(error) + suffix);
}

WriteJson subscription_price_body(std::string_view subscription_id, std::string_view territory,
                                  std::string_view price_point_id, std::optional<Day> start,
                                  bool preserve_current_price) {
    WriteJson attributes = {{"preserveCurrentPrice", preserve_current_price}};
    if (start) attributes["startDate"] = format_day(*start);
    return {{"data",
             {{"attributes", std::move(attributes)},
              {"relationships",
               {{"subscription", linkage("subscriptions", subscription_id)},
                {"subscriptionPricePoint", linkage("subscriptionPricePoints", price_point_id)},
                {"territory", linkage("territories", territory)}}},
              {"type", "subscriptionPrices"}}}};
}

Result<void, AscError> replace_iap_price_schedule(const AscClient& client, std::string_view iap_id,
                                                  std::string_view base_territory,
                                                  const std::vector<IapManualPrice>& prices) {
    VQ_TRY(check_resource_id(iap_id));
    const bool has_base = std::any_of(prices.begin(), prices.end(), [&](const IapManualPrice& p) {
        return p.territory == base_territory;
    });
    if (!has_base) {
        return unexpected(AscError::invalid_input(
            "the schedule has no price in its base territory " + std::string(base_territory)));
    }
    WriteJson manual = WriteJson::array();
    WriteJson included = WriteJson::array();
    for (std::size_t i = 0; i < prices.size(); ++i) {
        const IapManualPrice& price = prices[i];
        const std::string local_id = "${price" + std::to_string(i + 1) + "}";
        manual.push_back({{"id", local_id}, {"type", "inAppPurchasePrices"}});
        included.push_back({{"attributes",
                             {{"endDate", day_or_null(price.end_date)},
                              {"startDate", day_or_null(price.start_date)}}},
                            {"id", local_id},
                            {"relationships",
                             {{"inAppPurchasePricePoint",
                               linkage("inAppPurchasePricePoints", price.price_point_id)},
                              {"territory", linkage("territories", price.territory)}}},
                            {"type", "inAppPurchasePrices"}});
    }
    const WriteJson body = {{"data",
                             {{"relationships",
                               {{"baseTerritory", linkage("territories", base_territory)},
                                {"inAppPurchase", linkage("inAppPurchases", iap_id)},
                                {"manualPrices", {{"data", std::move(manual)}}}}},
                              {"type", "inAppPurchasePriceSchedules"}}},
                            {"included", std::move(included)}};
    const std::string url = VQ_TRY(join_api_path(client, "v1/inAppPurchasePriceSchedules"));
    VQ_TRY(send_asc_request(client, netkit::HttpMethod::Post, url, &body));
    return {};
}

Result<CancelledPrices, AscError> cancel_scheduled_subscription_prices(
    const AscClient& client, const std::vector<ScheduledPrice>& changes) {
    CancelledPrices result;
    for (const auto& change : changes) {
        VQ_TRY(check_resource_id(change.id));
        const std::string url = VQ_TRY(join_api_path(client, "v1/subscriptionPrices/" + change.id));
        auto deleted = send_asc_request(client, netkit::HttpMethod::Delete, url);
        if (deleted || deleted.error().kind == AscError::Kind::NotFound) {
            ++result.cancelled;
            continue;
        }
        if (keeps_future_change(deleted.error()) && change.start_date) {
            if (!result.latest_kept_start || *change.start_date > *result.latest_kept_start) {
                result.latest_kept_start = change.start_date;
            }
            continue;
        }
        return unexpected(count_cancelled_in_error(std::move(deleted.error()), result.cancelled));
    }
    return result;
}

Result<std::vector<TerritoryWriteOutcome>, AscError> write_subscription_prices(
    const AscClient& client, std::string_view subscription_id, std::optional<Day> start,
    const std::vector<SubscriptionTerritoryWrite>& writes,
    const std::function<void(std::uint64_t)>& progress, const std::function<bool()>& stopped) {
    VQ_TRY(check_resource_id(subscription_id));
    std::optional<Day> earliest;
    std::vector<TerritoryWriteOutcome> outcomes;
    outcomes.reserve(writes.size());
    for (const auto& write : writes) {
        if (stopped && stopped()) return unexpected(AscError::invalid_input("stopped"));
        auto written = write_territory(client, subscription_id, start, earliest, write);
        TerritoryWriteOutcome outcome{write.territory, std::nullopt, std::nullopt};
        if (!written) {
            if (ends_whole_write(written.error())) return unexpected(std::move(written.error()));
            outcome.error = display_asc_error(written.error());
        } else {
            outcome.start_date = *written;
        }
        outcomes.push_back(std::move(outcome));
        if (progress) progress(outcomes.size());
    }
    return outcomes;
}

}  // namespace vorlaquin::console_apple
