// Declarations of the alert channels, the creative draft and the cost estimates of checks and
// localization runs.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kAlertDigestValues[] = {"instant", "daily"};
constexpr std::string_view kAlertChannelIdValues[] = {"slack", "email"};
constexpr Field kAlertChannelsFields[] = {
    {"slack", plain("boolean")},
    {"slackHint", nullable("string"), "Last characters of the webhook, e.g. \"…/x7Qp\"."},
    {"email", plain("boolean")},
    {"emailTo", nullable("string")},
    {"digest", plain("AlertDigest")},
    {"lastDeliveryError", nullable("string")},
};
constexpr Field kCreativeEventFields[] = {
    {"name", plain("string")},
    {"shortDescription", plain("string")},
    {"longDescription", plain("string")},
};
constexpr Field kCreativeLimitsFields[] = {
    {"captions", plain("number")},   {"caption", plain("number")},   {"eventName", plain("number")},
    {"eventShort", plain("number")}, {"eventLong", plain("number")},
};
constexpr Field kCreativeDraftFields[] = {
    {"projectId", plain("string")},
    {"store", plain("Store")},
    {"captions", list("string"), "One caption per screenshot, in store order."},
    {"event", plain("CreativeEvent")},
    {"limits", plain("CreativeLimits")},
    {"rationale", nullable("string"), "Why the AI wrote it this way (last generation)."},
    {"updatedAt", nullable("string")},
};
constexpr Field kCheckEstimateFields[] = {
    {"projectId", plain("string")},
    {"phrases", plain("number"), "(market, phrase) pairs the check covers."},
    {"cached", plain("number"), "Pairs already checked today (no request unless forced)."},
    {"requests", plain("number"), "Expected store requests."},
    {"etaSeconds", plain("number"), "Expected wall time at the current pacing."},
    {"cacheHitPct", nullable("number"),
     "Expected share of needed app details served from the cache (Google), in percent."},
};
constexpr std::string_view kLocalizeScopeValues[] = {"markets", "all"};
constexpr Field kLocalizeEstimateFields[] = {
    {"projectId", plain("string")},
    {"scope", plain("LocalizeScope")},
    {"locales", plain("number"), "Locales the run writes (main locale excluded)."},
    {"newLocales", plain("number"), "Of those, locales with no live listing in the store yet."},
    {"aiCalls", plain("number"),
     "Expected AI requests (candidate batches + one write per locale)."},
    {"phrases", plain("number"),
     "Candidate phrases to measure, one search each in the locale's test market."},
    {"cached", plain("number"), "Of those, already searched today (served from the cache)."},
    {"requests", plain("number"), "Expected store requests."},
    {"etaSeconds", plain("number"),
     "Expected wall time (AI in parallel up to the AI pool limit, store\n"
     "requests at the current pacing)."},
    {"parallel", plain("number"), "AI requests run side by side."},
};

constexpr Declaration kChannelsEstimatesDeclarations[] = {
    string_union("AlertDigest", kAlertDigestValues),
    string_union("AlertChannelId", kAlertChannelIdValues),
    object("AlertChannels", kAlertChannelsFields),
    object("CreativeEvent", kCreativeEventFields),
    object("CreativeLimits", kCreativeLimitsFields),
    object("CreativeDraft", kCreativeDraftFields),
    object("CheckEstimate", kCheckEstimateFields),
    string_union("LocalizeScope", kLocalizeScopeValues),
    object("LocalizeEstimate", kLocalizeEstimateFields),
};

}  // namespace

std::span<const Declaration> channels_estimates_declarations() {
    return kChannelsEstimatesDeclarations;
}

}  // namespace vorlaquin::engine::api
