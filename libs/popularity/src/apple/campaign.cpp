// Campaign creation: the request bodies, the reading of Apple's answers and the sequence.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "lenient.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/popularity/apple_ads_campaign.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "wire.hpp"

namespace vorlaquin::popularity {

namespace {

constexpr std::size_t kKeywordBatch = 100;

Json tap_strategy() {
    return {{"bidStrategyGoal", "TAP"}, {"bidStrategyType", "MANUAL_CPT"}};
}

Json include_one(std::string value) {
    return Json{{"include", Json::array({std::move(value)})}};
}

Json campaign_body(const CampaignPlan& plan, std::uint64_t account, UtcTime now) {
    return {
        {"adAccountId", account},
        {"bidStrategy", tap_strategy()},
        {"billingEvent", "TAPS"},
        {"dailyBudget", {{"value", money_value(plan.daily_budget, plan.currency)}}},
        {"name", plan.name},
        {"promotedObjectId", plan.app_id},
        {"promotedObjectType", "APPSTORE_APP"},
        {"startTime", start_time_text(now)},
        {"status", "PAUSED"},
        {"targeting",
         {{"countryOrRegion", include_one(ascii_upper_letters(plan.country))},
          {"supplyPlacement", include_one("APPSTORE_SEARCH_RESULTS")},
          {"supplySource", include_one("APPSTORE")}}},
    };
}

Json ad_group_body(const CampaignPlan& plan, std::uint64_t campaign_id, UtcTime now) {
    Json strategy = tap_strategy();
    strategy["bid"] = money_value(plan.bid, plan.currency);
    return {
        {"automatedKeywordsOptIn", plan.search_match},
        {"bidStrategy", std::move(strategy)},
        {"campaignId", campaign_id},
        {"name", plan.search_match ? std::string("search match") : ascii_lower(plan.match_type)},
        {"pricingModel", "CPT"},
        {"startTime", start_time_text(now)},
        {"status", "ENABLED"},
    };
}

Json keyword_batch_body(const CampaignPlan& plan, std::uint64_t ad_group_id,
                        std::span<const std::string> batch, std::uint64_t first) {
    Json items = Json::array();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        items.push_back({{"correlationId", std::to_string(first + i)},
                         {"data",
                          {{"adGroupId", ad_group_id},
                           {"bid", money_value(plan.bid, plan.currency)},
                           {"matchType", plan.match_type},
                           {"status", "ENABLED"},
                           {"text", batch[i]}}}});
    }
    return {{"allowPartialSuccess", true}, {"items", std::move(items)}};
}

const Json& response_payload(const Json& response) {
    if (response.is_object()) {
        for (const char* key : {"data", "result"}) {
            auto it = response.find(key);
            if (it != response.end() && it->is_object()) return *it;
        }
    }
    return response;
}

Result<std::string, PopularityError> campaign_status(AppleAdsClient& client, std::uint64_t account,
                                                     std::uint64_t campaign_id) {
    const Json response = VQ_TRY(client.send_ads_request(
        netkit::HttpMethod::Get, "/campaigns/" + std::to_string(campaign_id), account, nullptr,
        AdsDecode::lenient));
    const Json& payload = response_payload(response);
    if (payload.is_object()) {
        if (auto status = json_string(payload, "status")) return std::move(*status);
    }
    return unexpected(PopularityError::unexpected_response("the campaign has no status"));
}

Result<Json, PopularityError> post_json(AppleAdsClient& client, std::string_view path,
                                        std::uint64_t account, const Json& body) {
    return client.send_ads_request(netkit::HttpMethod::Post, path, account, &body,
                                   AdsDecode::lenient);
}

}  // namespace

Json money_value(double amount, std::string_view currency) {
    const int digits = rules::currency_decimals(currency);
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", digits, amount);
    return {{"amount", std::string(text)}, {"currency", std::string(currency)}};
}

std::string start_time_text(UtcTime now) {
    const auto start = std::chrono::floor<std::chrono::seconds>(now + std::chrono::seconds(60));
    std::string text = format_rfc3339_seconds(UtcTime(start));
    text.pop_back();  // the "Z"
    return text + ".000";
}

Result<std::uint64_t, PopularityError> created_id(const Json& response, std::string_view what) {
    const Json& payload = response_payload(response);
    const Json* id = nullptr;
    if (payload.is_object()) {
        if (auto it = payload.find("id"); it != payload.end()) id = &*it;
    }
    if (id && id->is_number()) return saturating_u64(id->get<double>());
    if (id && id->is_string()) {
        const std::string trimmed(trim_unicode(id->get_ref<const std::string&>()));
        if (is_decimal_number(trimmed))
            return saturating_u64(std::strtod(trimmed.c_str(), nullptr));
    }
    return unexpected(PopularityError::unexpected_response("Apple did not return the new " +
                                                           std::string(what) + " id"));
}

KeywordBatchOutcome keyword_batch_outcome(const Json& response, std::span<const std::string> batch,
                                          std::uint64_t first) {
    static const Json no_items = Json::array();
    const Json* items = &no_items;
    if (response.is_object()) {
        if (auto it = response.find("result"); it != response.end() && it->is_array()) {
            items = &*it;
        }
    }
    KeywordBatchOutcome outcome;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::uint64_t number = first + i;
        const std::string number_text = std::to_string(number);
        const Json* item = nullptr;
        for (const Json& candidate : *items) {
            if (!candidate.is_object()) continue;
            auto id = candidate.find("correlationId");
            if (id == candidate.end()) continue;
            const bool same =
                (id->is_string() && id->get_ref<const std::string&>() == number_text) ||
                (id->is_number_unsigned() && id->get<std::uint64_t>() == number);
            if (same) {
                item = &candidate;
                break;
            }
        }
        std::string reason;
        if (!item) {
            reason = "Apple's answer did not mention this keyword";
        } else if (json_bool(*item, "success") == true) {
            ++outcome.added;
            continue;
        } else if (auto error = item->find("error"); error == item->end()) {
            reason = "rejected by Apple";
        } else if (error->is_object() && json_string(*error, "message")) {
            reason = *json_string(*error, "message");
        } else {
            reason = to_compact_json(*error);
        }
        outcome.rejected.push_back({batch[i], std::move(reason)});
    }
    return outcome;
}

Result<CampaignCreated, CampaignCreateFailure> create_campaign(AppleAdsClient& client,
                                                               const CampaignPlan& plan,
                                                               UtcTime now) {
    CampaignCreateFailure failure;
    auto fail = [&](PopularityError error) {
        failure.error = std::move(error);
        return unexpected(std::move(failure));
    };

    auto account = client.ad_account_id();
    if (!account) return fail(std::move(account).error());

    auto campaign = post_json(client, "/campaigns", *account, campaign_body(plan, *account, now))
                        .and_then([](const Json& r) { return created_id(r, "campaign"); });
    if (!campaign) return fail(std::move(campaign).error());
    failure.campaign_id = *campaign;

    auto ad_group = post_json(client, "/adgroups", *account, ad_group_body(plan, *campaign, now))
                        .and_then([](const Json& r) { return created_id(r, "ad group"); });
    if (!ad_group) return fail(std::move(ad_group).error());
    failure.ad_group_id = *ad_group;

    CampaignCreated created{*campaign, *ad_group, 0, {}};
    const std::span<const std::string> keywords(plan.keywords);
    for (std::size_t at = 0; at < keywords.size(); at += kKeywordBatch) {
        const auto batch = keywords.subspan(at, std::min(kKeywordBatch, keywords.size() - at));
        auto response = post_json(client, "/keywords/bulk-create", *account,
                                  keyword_batch_body(plan, *ad_group, batch, at));
        if (!response) return fail(std::move(response).error());
        auto outcome = keyword_batch_outcome(*response, batch, at);
        created.keywords_added += outcome.added;
        std::move(outcome.rejected.begin(), outcome.rejected.end(),
                  std::back_inserter(created.rejected));
    }

    auto status = client.ad_account_id().and_then(
        [&](std::uint64_t id) { return campaign_status(client, id, *campaign); });
    if (!status) return fail(std::move(status).error());
    if (*status != "PAUSED") {
        return fail(
            PopularityError::unexpected_response("Apple reports the new campaign as " + *status +
                                                 ", not PAUSED. Open Apple Ads and pause it now."));
    }
    return created;
}

std::string last_campaign_to_json(const AdsCreateReport& report) {
    auto text = [](const std::string& value) { return to_compact_json(Json(value)); };
    auto id = [](const std::optional<std::uint64_t>& value) {
        return value ? "\"" + std::to_string(*value) + "\"" : std::string("null");
    };
    const std::uint64_t added = std::min<std::uint64_t>(report.keywords_added, 4294967295u);
    std::string out = "{\"at\":" + text(format_rfc3339_seconds(report.at)) +
                      ",\"name\":" + text(report.name) + ",\"country\":" + text(report.country) +
                      ",\"campaignId\":" + id(report.campaign_id) +
                      ",\"adGroupId\":" + id(report.ad_group_id) +
                      ",\"keywordsAdded\":" + std::to_string(added) + ",\"keywordsRejected\":[";
    for (std::size_t i = 0; i < report.rejected.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"text\":" + text(report.rejected[i].text) +
               ",\"reason\":" + text(report.rejected[i].reason) + "}";
    }
    out += "],\"error\":" + (report.error ? text(*report.error) : std::string("null")) + "}";
    return out;
}

}  // namespace vorlaquin::popularity
