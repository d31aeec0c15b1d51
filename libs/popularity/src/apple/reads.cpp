// The ad account, the campaigns of an app, and the campaign and keyword reports, read leniently.
#include <algorithm>

#include "lenient.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/popularity/apple_ads_reads.hpp"
#include "wire.hpp"

namespace vorlaquin::popularity {

namespace {

constexpr std::uint32_t kCampaignPageSize = 200;
constexpr std::size_t kCampaignLimit = 2000;

const Json* text_member(const Json& object, std::string_view key) {
    const Json* value = find_member(object, key);
    return value && value->is_string() ? value : nullptr;
}

std::optional<std::string> optional_text(const Json& object, std::string_view key) {
    if (const Json* value = text_member(object, key)) return value->get<std::string>();
    return std::nullopt;
}

// A non-negative count written in integer notation; nothing for text, fractions and exponents.
std::optional<std::uint64_t> integer_total(const Json& page) {
    const Json* pagination = find_member(page, "pagination");
    const Json* total = pagination ? find_member(*pagination, "totalCount") : nullptr;
    if (!total) return std::nullopt;
    if (total->is_number_unsigned()) return total->get<std::uint64_t>();
    if (total->is_number_integer() && total->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(total->get<std::int64_t>());
    }
    return std::nullopt;
}

const Json* nested(const Json& object, std::initializer_list<std::string_view> keys) {
    const Json* at = &object;
    for (std::string_view key : keys) {
        at = find_member(*at, key);
        if (!at) return nullptr;
    }
    return at;
}

std::uint64_t count_of(const Json& metrics, std::string_view key) {
    return saturating_u64(lenient_number(find_member(metrics, key)).value_or(0));
}

// Every row of a paged report, kept as sent.
Result<std::vector<Json>, PopularityError> raw_report_rows(AppleAdsClient& client,
                                                           std::string_view path, const Json& body,
                                                           std::uint64_t account) {
    std::vector<Json> rows;
    VQ_TRY(
        client.query_paged(path, body, account, [&](const Json& row) -> Result<void, std::string> {
            rows.push_back(row);
            return {};
        }));
    return rows;
}

}  // namespace

Result<std::string, PopularityError> parse_adam_id(std::string_view app_id) {
    const std::string_view trimmed = trim_unicode(app_id);
    const bool digits = !trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!digits) {
        return unexpected(
            PopularityError::invalid_input("adam id must be the numeric App Store id"));
    }
    return std::string(trimmed);
}

Result<AdAccountInfo, PopularityError> get_ad_account(AppleAdsClient& client) {
    const std::uint64_t account = VQ_TRY(client.ad_account_id());
    const Json response = VQ_TRY(client.send_ads_request(netkit::HttpMethod::Get,
                                                         "/ad-accounts/" + std::to_string(account),
                                                         account, nullptr, AdsDecode::lenient));
    auto info = read_ad_account(response, account);
    if (!info) {
        return unexpected(PopularityError::unexpected_response(
            "the ad account response has no billing currency"));
    }
    return std::move(*info);
}

std::optional<AdAccountInfo> read_ad_account(const Json& response, std::uint64_t id) {
    if (!response.is_object()) return std::nullopt;
    const Json* record = &response;
    for (std::string_view key : {"data", "result"}) {
        const Json* candidate = find_member(response, key);
        if (candidate && candidate->is_object()) {
            record = candidate;
            break;
        }
    }
    const Json* currency = text_member(*record, "currency");
    if (!currency) currency = text_member(*record, "billingCurrency");
    if (!currency) return std::nullopt;
    std::string code = ascii_upper_letters(currency->get_ref<const std::string&>());
    if (code.size() != 3) return std::nullopt;
    return AdAccountInfo{id, optional_text(*record, "name").value_or(""), std::move(code)};
}

Result<std::vector<AppCampaign>, PopularityError> query_app_campaigns(AppleAdsClient& client,
                                                                      std::string_view app_id) {
    const std::string adam_id = VQ_TRY(parse_adam_id(app_id));
    const std::uint64_t account = VQ_TRY(client.ad_account_id());
    std::vector<AppCampaign> campaigns;
    for (std::uint64_t offset = 0;;) {
        const Json body = campaign_query_body(adam_id, offset, kCampaignPageSize);
        const Json page = VQ_TRY(client.send_ads_request(
            netkit::HttpMethod::Post, "/campaigns/query", account, &body, AdsDecode::lenient));
        const Json* result = find_member(page, "result");
        const std::size_t n = result && result->is_array() ? result->size() : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Json& element = (*result)[i];
            const Json* promoted = text_member(element, "promotedObjectId");
            if (!promoted || trim_unicode(promoted->get_ref<const std::string&>()) != adam_id) {
                continue;
            }
            if (auto campaign = read_campaign(element)) campaigns.push_back(std::move(*campaign));
        }
        offset += n;
        if (n == 0) break;
        const auto total = integer_total(page);
        const bool more = total ? offset < *total : n >= kCampaignPageSize;
        if (!more || campaigns.size() >= kCampaignLimit) break;
    }
    return campaigns;
}

std::optional<AppCampaign> read_campaign(const Json& campaign) {
    if (!campaign.is_object()) return std::nullopt;
    if (const Json* deleted = find_member(campaign, "deleted");
        deleted && deleted->is_boolean() && deleted->get<bool>()) {
        return std::nullopt;
    }
    AppCampaign out;
    if (const Json* budget = find_member(campaign, "dailyBudget"))
        out.daily_budget = read_money(*budget);
    for (std::string& country :
         read_string_list(nested(campaign, {"targeting", "countryOrRegion", "include"}))) {
        out.countries.push_back(ascii_lower(country));
    }
    const auto id = lenient_number(find_member(campaign, "id"));
    if (!id) return std::nullopt;
    out.id = saturating_u64(*id);
    auto name = optional_text(campaign, "name");
    if (!name) return std::nullopt;
    out.name = std::move(*name);
    out.status = optional_text(campaign, "status");
    out.display_status = optional_text(campaign, "displayStatus");
    out.placements =
        read_string_list(nested(campaign, {"targeting", "supplyPlacement", "include"}));
    return out;
}

std::optional<MoneyAmount> read_money(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const Json* money = &value;
    if (const Json* inner = find_member(value, "value"); inner && inner->is_object()) money = inner;
    const auto amount = lenient_number(find_member(*money, "amount"));
    if (!amount) return std::nullopt;
    return MoneyAmount{*amount, optional_text(*money, "currency")};
}

std::vector<std::string> read_string_list(const Json* value) {
    std::vector<std::string> out;
    if (!value || !value->is_array()) return out;
    for (const Json& element : *value) {
        if (element.is_string()) out.push_back(element.get<std::string>());
    }
    return out;
}

Result<std::vector<CampaignReportRow>, PopularityError> campaign_report(
    AppleAdsClient& client, const std::vector<std::uint64_t>& campaign_ids, Day first, Day last) {
    std::vector<CampaignReportRow> out;
    if (campaign_ids.empty()) return out;
    const std::uint64_t account = VQ_TRY(client.ad_account_id());
    const Json body = {{"timeRange", report_time_range(first, last)}};
    for (const Json& row :
         VQ_TRY(raw_report_rows(client, "/reports/apps/campaigns/query", body, account))) {
        auto read = read_campaign_report_row(row);
        if (!read || std::find(campaign_ids.begin(), campaign_ids.end(), read->campaign_id) ==
                         campaign_ids.end()) {
            continue;
        }
        out.push_back(std::move(*read));
    }
    return out;
}

Result<std::vector<KeywordBidRow>, PopularityError> keyword_bid_report(AppleAdsClient& client,
                                                                       std::uint64_t campaign_id,
                                                                       Day first, Day last) {
    const std::uint64_t account = VQ_TRY(client.ad_account_id());
    const Json body = {{"filters", Json::array({{{"field", "campaignId"},
                                                 {"operator", "EQUALS"},
                                                 {"value", std::to_string(campaign_id)}}})},
                       {"timeRange", report_time_range(first, last)}};
    std::vector<KeywordBidRow> out;
    for (const Json& row :
         VQ_TRY(raw_report_rows(client, "/reports/apps/keywords/query", body, account))) {
        if (auto read = read_keyword_bid_row(row)) out.push_back(std::move(*read));
    }
    return out;
}

ReportTotals read_report_totals(const Json& row) {
    ReportTotals totals;
    const Json* metrics = find_member(row, "totalMetrics");
    if (!metrics || !metrics->is_object()) return totals;
    const std::uint64_t tap_installs = count_of(*metrics, "tapInstalls");
    if (const Json* spend = find_member(*metrics, "localSpend")) {
        if (auto money = read_money(*spend)) {
            totals.spend = money->amount;
            totals.currency = std::move(money->currency);
        }
    }
    totals.impressions = count_of(*metrics, "impressions");
    totals.taps = count_of(*metrics, "taps");
    const auto total_installs = lenient_number(find_member(*metrics, "totalInstalls"));
    totals.installs = total_installs && *total_installs >= 0
                          ? std::max(tap_installs, saturating_u64(*total_installs))
                          : tap_installs;
    return totals;
}

std::optional<CampaignReportRow> read_campaign_report_row(const Json& row) {
    const Json* metadata = find_member(row, "metadata");
    if (!metadata) return std::nullopt;
    const Json* id = find_member(*metadata, "campaignId");
    if (!id) id = find_member(*metadata, "id");
    const auto number = lenient_number(id);
    if (!number) return std::nullopt;
    ReportTotals totals = read_report_totals(row);
    return CampaignReportRow{
        saturating_u64(*number), totals.impressions, totals.taps,
        totals.installs,         totals.spend,       std::move(totals.currency)};
}

std::optional<KeywordBidRow> read_keyword_bid_row(const Json& row) {
    const Json* metadata = find_member(row, "metadata");
    if (!metadata || !metadata->is_object() || metadata->empty()) return std::nullopt;
    const Json* text = text_member(*metadata, "text");
    if (!text) {
        const Json* keyword = find_member(*metadata, "keyword");
        if (keyword && keyword->is_object() && !keyword->empty())
            text = text_member(*keyword, "text");
    }
    if (!text) return std::nullopt;
    KeywordBidRow out;
    out.text = std::string(trim_unicode(text->get_ref<const std::string&>()));
    ReportTotals totals = read_report_totals(row);
    out.taps = totals.taps;
    out.installs = totals.installs;
    out.spend = totals.spend;
    out.currency = std::move(totals.currency);
    if (const Json* bid = nested(row, {"insights", "bidRecommendation", "suggestedBidAmount"})) {
        out.suggested_bid = read_money(*bid);
    }
    const auto campaign = lenient_number(find_member(*metadata, "campaignId"));
    if (!campaign) return std::nullopt;
    out.campaign_id = saturating_u64(*campaign);
    out.match_type = optional_text(*metadata, "matchType");
    return out;
}

}  // namespace vorlaquin::popularity
