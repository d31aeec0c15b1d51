// Pure rules of the Apple Ads campaign work: the median of amounts, the cost per tap scaled from
// the account's other countries, bid amounts rounded to the account currency, the default campaign
// name, the text of an amount and the check of a campaign draft with its user-facing messages.
// Stateless; safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::rules {

enum class AdsMatchType : std::uint8_t { exact, broad };
enum class AdsBidSource : std::uint8_t { apple_suggestion, own_history, market_estimate };

// What the draft check reads, built by the ads workflow from a draft and the chosen ad account.
struct CampaignDraftCheck {
    std::string name;
    std::string storefront;  // country code of the campaign
    std::string currency;
    std::string account_currency;
    std::vector<std::string> keywords;
    std::vector<std::string> existing_names;  // campaigns already in the ad account
    double bid = 0.0;                         // cost per tap, in currency units
    double daily_budget = 0.0;
    AdsMatchType match_type = AdsMatchType::exact;
    bool search_match = false;
};

// A draft without problems, normalised for creation.
struct ValidatedCampaign {
    std::string storefront;             // ASCII lower case
    std::string name;                   // trimmed
    std::string currency;               // the account currency, ASCII upper case
    std::vector<std::string> keywords;  // normalised, distinct, in input order
    double bid = 0.0;
    double daily_budget = 0.0;
    AdsMatchType match_type = AdsMatchType::exact;
    bool search_match = false;
};

// Suggested bids in the account currency, each a whole number of minor units and at least one.
struct AdsBidOptions {
    std::optional<double> low;  // only when strictly below standard
    double standard = 0.0;
    std::optional<double> high;  // only when strictly above standard
    std::string basis;
    std::string currency;
    double base_cost_per_tap = 0.0;
    AdsBidSource source = AdsBidSource::market_estimate;
};

inline constexpr std::size_t kCampaignNameMaxChars = 200;
inline constexpr std::size_t kKeywordMaxChars = 80;
inline constexpr std::size_t kMaxKeywordsPerCampaign = 200;
inline constexpr std::size_t kSuggestedNameMaxChars = 194;

// The median (mean of the two middle values for an even count); none for an empty list.
std::optional<double> median(std::vector<double> values);

// The cost per tap for a market of score `target_score` (0..10) scaled from (market score, cost per
// tap) pairs of the account's other countries; pairs without a positive cost are ignored, and none
// is left gives none.
std::optional<double> bid_from_history(const std::vector<std::pair<double, double>>& history,
                                       double target_score);

// Low, standard and high bids: factors (low, standard, high) times the base cost per tap, each
// rounded to the currency's minor unit.
AdsBidOptions ads_bid_options(AdsBidSource source, std::string_view basis,
                              const std::array<double, 3>& factors, std::string_view currency,
                              double base_cost_per_tap);

// The draft ready for creation, or every problem found, in a fixed order, as user-facing sentences.
Result<ValidatedCampaign, std::vector<std::string>> validate_campaign_draft(
    const CampaignDraftCheck& draft);

// "{first two words of the app name} - {COUNTRY}[ - {extra}]", cut to 194 characters, with " (n)"
// added from n = 2 until no existing campaign has the name (case ignored).
std::string suggest_campaign_name(std::string_view app_name, std::string_view country,
                                  std::optional<std::string_view> extra,
                                  const std::vector<std::string>& existing_names);

// "1.50 USD": the amount with exactly two decimals, a space and the currency code as given.
std::string format_amount(double amount, std::string_view currency);

}  // namespace vorlaquin::rules
