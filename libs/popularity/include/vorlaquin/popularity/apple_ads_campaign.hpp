// Creating an Apple Ads campaign for review: a paused search-results campaign for one app in one
// country, one ad group carrying the bid (and Apple's search match when asked), and the plan's
// keywords in batches of 100; then the campaign is read back and must be PAUSED.
//
// The caller has settled the owner's approval and built the plan; this creates exactly that plan.
// Nothing made is ever deleted or undone: a failure names the ids Apple already made so that the
// user can review them. Requests run one after another on the calling thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/popularity/apple_ads.hpp"
#include "vorlaquin/popularity/error.hpp"

namespace vorlaquin::popularity {

struct CampaignPlan {
    std::string app_id;                 // the App Store id, sent as text
    std::string country;                // as the user typed it; sent in ASCII upper case
    std::string name;                   // sent unchanged
    std::string currency;               // the ad account's currency code, sent unchanged
    std::string match_type;             // "EXACT" or "BROAD"
    std::vector<std::string> keywords;  // in the user's order, sent as they are
    double daily_budget = 0;
    double bid = 0;  // the ad group's default bid and every keyword's bid
    bool search_match = false;
};

struct AdsRejectedKeyword {
    std::string text;  // as the plan holds it
    std::string reason;
    friend bool operator==(const AdsRejectedKeyword&, const AdsRejectedKeyword&) = default;
};

struct CampaignCreated {
    std::uint64_t campaign_id = 0;
    std::uint64_t ad_group_id = 0;
    std::uint64_t keywords_added = 0;
    std::vector<AdsRejectedKeyword> rejected;  // in keyword order
};

struct CampaignCreateFailure {
    std::optional<std::uint64_t> campaign_id;  // once Apple has made the campaign
    std::optional<std::uint64_t> ad_group_id;  // once Apple has made the ad group
    PopularityError error;
};

struct KeywordBatchOutcome {
    std::uint64_t added = 0;
    std::vector<AdsRejectedKeyword> rejected;
};

// Ad account, campaign, ad group, keyword batches (correlation ids counting from 0 across the
// batches), a second ad account look-up and the status read; each step starts when the previous
// answer is read. Failures carry the client's error, UnexpectedResponse "Apple did not return the
// new campaign id" / "... ad group id", "the campaign has no status", or "Apple reports the new
// campaign as {status}, not PAUSED. Open Apple Ads and pause it now.". A failed keyword batch
// drops the counts of the batches before it.
Result<CampaignCreated, CampaignCreateFailure> create_campaign(AppleAdsClient& client,
                                                               const CampaignPlan& plan,
                                                               UtcTime now);

// {"amount": the amount with currency_decimals(currency) digits, nearest, ties to even; "currency":
// the code as given}.
nlohmann::json money_value(double amount, std::string_view currency);
// now + 60 s in UTC as "%Y-%m-%dT%H:%M:%S.000" (the fraction dropped, no zone).
std::string start_time_text(UtcTime now);
// The id of a new object: "id" of the response's "data" object, else of its "result" object,
// else of the response; a number or a text holding one, cut to a whole u64 (saturating, negative
// and NaN give 0). UnexpectedResponse "Apple did not return the new {what} id" otherwise.
Result<std::uint64_t, PopularityError> created_id(const nlohmann::json& response,
                                                  std::string_view what);
// Matches the items of "result" to the batch's keywords by correlation id (text or number); the
// first item of an id decides. Never fails: unmatched and refused keywords are rejected with a
// reason.
KeywordBatchOutcome keyword_batch_outcome(const nlohmann::json& response,
                                          std::span<const std::string> batch, std::uint64_t first);

// The record of a project's last creation attempt, stored by the caller as JSON.
struct AdsCreateReport {
    UtcTime at;
    std::string name;
    std::string country;  // as the user typed it
    std::optional<std::uint64_t> campaign_id;
    std::optional<std::uint64_t> ad_group_id;
    std::uint64_t keywords_added = 0;
    std::vector<AdsRejectedKeyword> rejected;
    std::optional<std::string> error;  // the caller's description of a failure
};

// One compact object: "at" (RFC 3339, whole seconds, Z), "name", "country", "campaignId" and
// "adGroupId" (decimal text or null), "keywordsAdded" (at most 4294967295), "keywordsRejected"
// ([{"text","reason"}]) and "error" (text or null), in this order.
std::string last_campaign_to_json(const AdsCreateReport& report);

}  // namespace vorlaquin::popularity
