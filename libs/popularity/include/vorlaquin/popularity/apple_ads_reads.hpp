// Apple Ads reads for the campaign workflows: the ad account's name and billing currency, the
// campaigns that promote one App Store app, campaign totals and the keywords of a campaign with
// Apple's suggested bids.
//
// These responses are read leniently from generic JSON values: numbers may come as JSON numbers or
// as text holding a decimal number (trimmed; inf, infinity and nan accepted); counts and ids are
// cut to whole unsigned 64-bit values with saturation (fraction dropped, negative and NaN give 0);
// an element that does not fit is passed over instead of failing the read.
//
// Every read acts for the client's ad account (AppleAdsClient::ad_account_id) and blocks the
// calling worker thread; pages are fetched one after another. Failures are the client's
// PopularityError, unchanged; a failed page fails the whole read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/popularity/apple_ads.hpp"
#include "vorlaquin/popularity/error.hpp"

namespace vorlaquin::popularity {

// An amount of money as Apple sends it.
struct MoneyAmount {
    double amount = 0;                    // in the currency's main unit
    std::optional<std::string> currency;  // as sent
    friend bool operator==(const MoneyAmount&, const MoneyAmount&) = default;
};

struct AdAccountInfo {
    std::uint64_t id = 0;  // the account the request was made for
    std::string name;      // empty when the response has none
    std::string currency;  // three bytes, ASCII letters upper-cased
    friend bool operator==(const AdAccountInfo&, const AdAccountInfo&) = default;
};

struct AppCampaign {
    std::uint64_t id = 0;
    std::string name;
    std::optional<std::string> status;
    std::optional<std::string> display_status;
    std::optional<MoneyAmount> daily_budget;
    std::vector<std::string> countries;   // ASCII letters lower-cased
    std::vector<std::string> placements;  // as sent ("APPSTORE_SEARCH_RESULTS")
    friend bool operator==(const AppCampaign&, const AppCampaign&) = default;
};

// GET /ad-accounts/{id}. UnexpectedResponse "the ad account response has no billing currency".
Result<AdAccountInfo, PopularityError> get_ad_account(AppleAdsClient& client);

// POST /campaigns/query for the app, pages of 200 (offset = elements received so far), keeping
// the campaigns whose "promotedObjectId" text, trimmed, is the app id. Goes on while the offset is
// below an integer "totalCount", or without one while pages are full; stops on an empty page or
// once 2,000 campaigns are held (the last page is kept whole). Order as received.
Result<std::vector<AppCampaign>, PopularityError> query_app_campaigns(AppleAdsClient& client,
                                                                      std::string_view app_id);

// The app id trimmed of Unicode white space, digits 0-9 only (leading zeros kept); else
// InvalidInput "adam id must be the numeric App Store id".
Result<std::string, PopularityError> parse_adam_id(std::string_view app_id);

// The record object ("data", else "result", else the response) with its "currency" text (else
// "billingCurrency" text) upper-cased, which must be three bytes, and its "name" text.
std::optional<AdAccountInfo> read_ad_account(const nlohmann::json& response, std::uint64_t id);
// Nothing for a deleted campaign (boolean true) or one without a numeric "id" or a text "name".
std::optional<AppCampaign> read_campaign(const nlohmann::json& campaign);
// The object (or its "value" object) with an "amount" number or numeric text; else nothing.
std::optional<MoneyAmount> read_money(const nlohmann::json& value);
// The text elements of an array, in order; empty for anything else (and for a null pointer).
std::vector<std::string> read_string_list(const nlohmann::json* value);

// The totals of one report row, from its "totalMetrics" object.
struct ReportTotals {
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t installs = 0;  // the larger of "tapInstalls" and a non-negative "totalInstalls"
    double spend = 0;            // the amount of "localSpend"
    std::optional<std::string> currency;
    friend bool operator==(const ReportTotals&, const ReportTotals&) = default;
};

struct CampaignReportRow {
    std::uint64_t campaign_id = 0;
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t installs = 0;
    double spend = 0;
    std::optional<std::string> currency;
    friend bool operator==(const CampaignReportRow&, const CampaignReportRow&) = default;
};

struct KeywordBidRow {
    std::string text;  // trimmed; may be empty
    std::optional<std::string> match_type;
    std::uint64_t campaign_id = 0;
    std::optional<MoneyAmount> suggested_bid;
    std::uint64_t taps = 0;
    std::uint64_t installs = 0;
    double spend = 0;
    std::optional<std::string> currency;
    friend bool operator==(const KeywordBidRow&, const KeywordBidRow&) = default;
};

// The campaign report over [first, last] for the given campaigns, rows in the order received
// (a campaign's rows are not merged; rows of other campaigns are dropped). No ids: no request.
Result<std::vector<CampaignReportRow>, PopularityError> campaign_report(
    AppleAdsClient& client, const std::vector<std::uint64_t>& campaign_ids, Day first, Day last);

// The keyword report of one campaign over [first, last], rows in the order received.
Result<std::vector<KeywordBidRow>, PopularityError> keyword_bid_report(AppleAdsClient& client,
                                                                       std::uint64_t campaign_id,
                                                                       Day first, Day last);

// All 0 without a "totalMetrics" object; counts that do not read are 0.
ReportTotals read_report_totals(const nlohmann::json& row);
// The id of the metadata's "campaignId" (else its "id"); nothing when it does not read.
std::optional<CampaignReportRow> read_campaign_report_row(const nlohmann::json& row);
// Nothing without a non-empty metadata object, a keyword text or a numeric "campaignId".
std::optional<KeywordBidRow> read_keyword_bid_row(const nlohmann::json& row);

}  // namespace vorlaquin::popularity
