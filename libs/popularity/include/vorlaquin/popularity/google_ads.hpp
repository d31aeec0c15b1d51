// The Google Ads Keyword Planner: a client for one connected Google Ads account (its OAuth client,
// refresh token, developer token and customer ids) that asks generateKeywordHistoricalMetrics for
// the average monthly searches of phrases, and the popularity source built on it.
//
// The client is shared by its provider's operations, which may run on several threads at once:
// its access-token cache is a mutex held across a whole refresh (one refresh at a time), and its
// request gate spaces sends one second apart. Sends block; waits go through the HTTP client's
// Clock. Every failure is a PopularityError whose texts hold no credential value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/backoff.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/popularity/credentials.hpp"
#include "vorlaquin/popularity/error.hpp"
#include "vorlaquin/popularity/http.hpp"
#include "vorlaquin/popularity/source.hpp"

namespace vorlaquin::popularity {

struct KeywordPlannerSettings {
    std::string client_id;
    std::string client_secret;
    std::string refresh_token;
    std::string developer_token;  // sent only when it holds non-blank text
    std::string customer_id;      // as the user typed it
    std::optional<std::string> manager_customer_id;
    GoogleAdsEndpoints endpoints;  // see google_ads_endpoints (credentials.hpp)
};

struct KeywordMetrics {
    std::optional<std::int64_t> avg_monthly_searches;
    std::optional<std::string> competition;
};

struct HistoricalMetricsResult {
    std::string text;
    std::vector<std::string> close_variants;
    std::optional<KeywordMetrics> keyword_metrics;
};

// The Keyword Planner's answer by status (the body already masked): 2xx the results (absent:
// none), else AuthFailed for 401, Forbidden for 403 (the Basic-access text when the body names
// DEVELOPER_TOKEN_NOT_APPROVED or CLOUD_PROJECT_NOT_APPROVED), Upstream for the rest. A 2xx body
// that does not read gives UnexpectedResponse "Google Ads response: {}".
Result<std::vector<HistoricalMetricsResult>, PopularityError> map_google_ads_response(
    std::uint16_t status, std::string_view body);

class KeywordPlannerClient {
  public:
    // Normalises the customer ids (normalize_customer_id's InvalidInput otherwise).
    static Result<std::shared_ptr<KeywordPlannerClient>, PopularityError> create(
        KeywordPlannerSettings settings, netkit::HttpClient http);

    // One Keyword Planner request for `phrases` (sent as given) in one geo target and language,
    // with the token refresh, one resend after a 401, and resends of 429 and 502-504 (2, 4, 8,
    // 16, 16 s, or the server's wait up to 60 s; RateLimited after five).
    Result<std::vector<HistoricalMetricsResult>, PopularityError> fetch_historical_metrics(
        const std::vector<std::string>& phrases, std::uint32_t language_id,
        std::uint32_t geo_target_id);

    const std::string& customer_id() const { return customer_id_; }
    std::size_t batch_size() const { return 1000; }
    Clock& clock() const { return http_.clock(); }

    KeywordPlannerClient(KeywordPlannerSettings settings, netkit::HttpClient http,
                         std::string customer_id, std::optional<std::string> manager_id);

  private:
    Result<std::string, PopularityError> access_token();
    Result<netkit::HttpResponse, PopularityError> send(
        const std::function<netkit::RequestSpec()>& build);
    std::vector<std::string> secrets(std::string_view access_token) const;

    const KeywordPlannerSettings settings_;
    const netkit::HttpClient http_;
    const std::string customer_id_;
    const std::optional<std::string> manager_id_;
    const netkit::BackoffPolicy policy_;
    netkit::RateGate gate_;
    std::mutex token_mutex_;
    std::optional<AccessToken> token_;
};

// The geo target constant of a country (2000 + its ISO numeric code), or nothing when the
// country is not one Google Ads popularity is asked for. The code is trimmed and lower-cased.
std::optional<std::uint32_t> google_ads_geo_target(std::string_view country);
// The country's default language tag ("en" for "us").
std::optional<std::string_view> google_ads_default_language(std::string_view country);
// The Google Ads language constant of a language tag; Unsupported "Google Ads has no language
// constant for '{}'" otherwise.
Result<std::uint32_t, PopularityError> google_ads_language_constant(std::string_view tag);

inline constexpr std::string_view kKeywordPlannerName = "Google Ads Keyword Planner";

// The source google_ads_planner. Fetch: unique phrases, those of at most 80 characters and 10
// words sent in batches of 1000, each answered by its exact result or else a close variant;
// scores by volume_to_score. Test: one request for "weather" in the United States in English,
// labelled "customer {id}". Both record the source's health.
class KeywordPlannerProvider final : public PopularityProvider {
  public:
    explicit KeywordPlannerProvider(std::shared_ptr<KeywordPlannerClient> client);

    std::string_view source_name() const override { return "google_ads_planner"; }
    PopularitySource source() const override { return PopularitySource::google_ads_planner; }
    SourceHealth status() const override;
    SourceHealth test() override;
    Result<PopularityFetch, PopularityError> fetch(const PopularityQuery& query) override;

  private:
    Result<PopularityFetch, PopularityError> fetch_rows(const PopularityQuery& query);

    std::shared_ptr<KeywordPlannerClient> client_;
    HealthCell health_;
};

}  // namespace vorlaquin::popularity
