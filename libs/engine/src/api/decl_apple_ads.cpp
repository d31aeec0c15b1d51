// Declarations of the Apple Ads view, bids, budgets and campaign drafts.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kAdsStateValues[] = {"unsupported", "not_connected", "error", "ready"};
constexpr Field kAdsAccountFields[] = {
    {"id", plain("string")},
    {"name", plain("string")},
    {"roles", list("string"), "Apple's access roles for this user on the account."},
    {"canCreate", plain("boolean"),
     "The roles allow creating campaigns (Apple still has the final say)."},
};
constexpr Field kAdsKeywordFields[] = {
    {"phrase", plain("string")},
    {"rank", nullable("number"), "Organic rank (absent = not in the checked results)."},
    {"volume", nullable("number"), "Vorlaquin estimate 0-100."},
    {"popularity", nullable("number"), "Real Apple Ads popularity 1-100 when fetched."},
    {"basis", plain("AdsDemandBasis"), "Which of the two drove the demand call."},
};
constexpr Field kAdsResultsFields[] = {
    {"taps", plain("number")},   {"installs", plain("number")}, {"spend", plain("number")},
    {"cpt", nullable("number")}, {"cpa", nullable("number")},
};
constexpr Field kAdsCountryFields[] = {
    {"country", plain("string")},
    {"name", plain("string")},
    {"tier", plain("number"), "1 (strongest) to 5, from our market potential score."},
    {"potential", plain("number")},
    {"availability", plain("AdsAvailability")},
    {"label", plain("AdsLabel")},
    {"class", plain("AdsClass")},
    {"reason", plain("string"), "Why the label, for the badge tooltip."},
    {"hasActiveCampaign", plain("boolean")},
    {"results", nullable("AdsResults")},
    {"keywords", list("AdsKeyword"),
     "Keywords with demand where the app ranks outside the organic top 3 (up to 8)."},
};
constexpr Field kAdsCampaignFields[] = {
    {"id", plain("string")},
    {"name", plain("string")},
    {"status", nullable("string")},
    {"displayStatus", nullable("string")},
    {"countries", list("string")},
    {"searchResultsOnly", plain("boolean")},
    {"dailyBudget", nullable("number")},
    {"currency", nullable("string")},
    {"impressions", plain("number")},
    {"taps", plain("number")},
    {"installs", plain("number")},
    {"spend", plain("number")},
    {"cpt", nullable("number")},
    {"cpa", nullable("number")},
};
constexpr Field kAdsRejectedKeywordFields[] = {
    {"text", plain("string")},
    {"reason", plain("string")},
};
constexpr Field kAdsCreateReportFields[] = {
    {"at", plain("string")},
    {"name", plain("string")},
    {"country", plain("string")},
    {"campaignId", nullable("string")},
    {"adGroupId", nullable("string")},
    {"keywordsAdded", plain("number")},
    {"keywordsRejected", list("AdsRejectedKeyword")},
    {"error", nullable("string"), "Set when the create stopped part-way (what exists is named)."},
};
constexpr Field kAdsViewFields[] = {
    {"projectId", plain("string")},
    {"state", plain("AdsState")},
    {"message", nullable("string")},
    {"error", nullable("string")},
    {"warning", nullable("string")},
    {"days", plain("number"), "Report window length: 7, 30 or 90 days, ending two days ago."},
    {"start", nullable("string")},
    {"end", nullable("string")},
    {"accounts", list("AdsAccount")},
    {"accountId", nullable("string"),
     "The account used for this app (the saved choice, else the one with the\n"
     "app's campaigns, else the first)."},
    {"currency", nullable("string")},
    {"storefrontsSource", plain("string"),
     "Apple's public storefront list: where it was read and when it was checked."},
    {"storefrontsChecked", plain("string")},
    {"countries", list("AdsCountry")},
    {"campaigns", list("AdsCampaign")},
    {"lastCreate", nullable("AdsCreateReport")},
};
constexpr Field kAdsBidOptionsFields[] = {
    {"low", nullable("number")},
    {"standard", plain("number")},
    {"high", nullable("number")},
};
constexpr Field kAdsBidFields[] = {
    {"keyword", plain("string")},
    {"source", plain("AdsBidSource")},
    {"basis", plain("string"), "What the figure rests on, in words."},
    {"options", plain("AdsBidOptions")},
};
constexpr Field kAdsBudgetFields[] = {
    {"low", plain("number")},
    {"standard", plain("number")},
    {"high", plain("number")},
};
constexpr Field kAdsBidsViewFields[] = {
    {"projectId", plain("string")},
    {"country", plain("string")},
    {"currency", nullable("string")},
    {"bids", list("AdsBid"), "A bid per keyword; keywords no source can price are in `unpriced`."},
    {"unpriced", list("string")},
    {"groupBid", nullable("number"),
     "Median of the Standard bids (the ad group's bid), with budget options."},
    {"budget", nullable("AdsBudget")},
    {"suggestedName", plain("string")},
    {"message", nullable("string")},
};
constexpr Field kAdsCampaignDraftFields[] = {
    {"accountId", plain("string")},
    {"country", plain("string")},
    {"name", plain("string")},
    {"currency", plain("string"), "Billing currency of the account (must match it)."},
    {"bid", plain("number")},
    {"dailyBudget", plain("number")},
    {"matchType", plain("AdsMatchType")},
    {"searchMatch", plain("boolean"), "Apple Search Match; off unless asked."},
    {"keywords", list("string")},
};

constexpr Declaration kAppleAdsDeclarations[] = {
    string_union("AdsState", kAdsStateValues),
    object("AdsAccount", kAdsAccountFields),
    object("AdsKeyword", kAdsKeywordFields),
    object("AdsResults", kAdsResultsFields),
    object("AdsCountry", kAdsCountryFields),
    object("AdsCampaign", kAdsCampaignFields),
    object("AdsRejectedKeyword", kAdsRejectedKeywordFields),
    object("AdsCreateReport", kAdsCreateReportFields),
    object("AdsView", kAdsViewFields),
    object("AdsBidOptions", kAdsBidOptionsFields),
    object("AdsBid", kAdsBidFields),
    object("AdsBudget", kAdsBudgetFields),
    object("AdsBidsView", kAdsBidsViewFields),
    object("AdsCampaignDraft", kAdsCampaignDraftFields),
};

}  // namespace

std::span<const Declaration> apple_ads_declarations() {
    return kAppleAdsDeclarations;
}

}  // namespace vorlaquin::engine::api
