// The Keyword Planner client: access tokens, the request and its resends, and the reading of the
// historical-metrics answer.
#include <algorithm>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/json_read.hpp"
#include "vorlaquin/popularity/google_ads.hpp"
#include "vorlaquin/popularity/http.hpp"

namespace vorlaquin::popularity {

namespace {

using netkit::HttpResponse;
using netkit::RequestSpec;

constexpr std::string_view kBasicAccessText =
    "Keyword Planner needs Basic access for your Google Cloud project. In Google Cloud, open "
    "Google Ads API > Overview, verify your brand, then apply for Basic access.";

bool is_success(std::uint16_t status) {
    return status >= 200 && status <= 299;
}

std::string trim_trailing_slashes(std::string_view base) {
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base);
}

// A failure of the response reader, with the reader's wording.
struct ReadFailure {
    std::string message;
};

// Reads a record given as an object (by key) or as an array (by position).
const Json* field(const Json& record, std::string_view key, std::size_t position) {
    if (record.is_object()) {
        auto it = record.find(key);
        return it == record.end() ? nullptr : &*it;
    }
    return position < record.size() ? &record[position] : nullptr;
}

Result<void, ReadFailure> expect_record(const Json& value, std::string_view what) {
    if (value.is_object() || value.is_array()) return {};
    return unexpected(ReadFailure{"invalid type: " + std::string(value.type_name()) +
                                  ", expected struct " + std::string(what)});
}

// A JSON integer, or text holding a decimal integer with an optional sign.
Result<std::optional<std::int64_t>, ReadFailure> read_searches(const Json* value) {
    if (!value || value->is_null()) return std::optional<std::int64_t>{};
    if (value->is_number_integer()) {
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            return unexpected(ReadFailure{"avgMonthlySearches out of range"});
        }
        return std::optional(value->get<std::int64_t>());
    }
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        std::string_view digits = text;
        if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
        const bool plain = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        if (plain) {
            errno = 0;
            char* end = nullptr;
            const long long parsed = std::strtoll(text.c_str(), &end, 10);
            if (errno == 0 && end == text.c_str() + text.size()) {
                return std::optional<std::int64_t>(parsed);
            }
        }
        return unexpected(ReadFailure{"invalid avgMonthlySearches \"" + text + "\""});
    }
    return unexpected(ReadFailure{"invalid type: " + std::string(value->type_name()) +
                                  ", expected an integer for avgMonthlySearches"});
}

Result<HistoricalMetricsResult, ReadFailure> read_result(const Json& record) {
    VQ_TRY(expect_record(record, "HistoricalMetricsResult"));
    HistoricalMetricsResult result;
    const Json* text = field(record, "text", 0);
    if (!text) return unexpected(ReadFailure{"missing field `text`"});
    if (!text->is_string()) return unexpected(ReadFailure{"invalid type for `text`"});
    result.text = text->get<std::string>();
    if (const Json* variants = field(record, "closeVariants", 1)) {
        if (!variants->is_array())
            return unexpected(ReadFailure{"invalid type for `closeVariants`"});
        for (const auto& v : *variants) {
            if (!v.is_string()) return unexpected(ReadFailure{"invalid type in `closeVariants`"});
            result.close_variants.push_back(v.get<std::string>());
        }
    }
    if (const Json* metrics = field(record, "keywordMetrics", 2); metrics && !metrics->is_null()) {
        VQ_TRY(expect_record(*metrics, "KeywordMetrics"));
        KeywordMetrics m;
        m.avg_monthly_searches = VQ_TRY(read_searches(field(*metrics, "avgMonthlySearches", 0)));
        if (const Json* c = field(*metrics, "competition", 1); c && !c->is_null()) {
            if (!c->is_string()) return unexpected(ReadFailure{"invalid type for `competition`"});
            m.competition = c->get<std::string>();
        }
        result.keyword_metrics = std::move(m);
    }
    return result;
}

Result<std::vector<HistoricalMetricsResult>, ReadFailure> read_metrics_response(
    std::string_view body) {
    auto document = netkit::read_json_document(body);
    if (!document) return unexpected(ReadFailure{document.error().text()});
    VQ_TRY(expect_record(*document, "HistoricalMetricsResponse"));
    std::vector<HistoricalMetricsResult> results;
    const Json* list = field(*document, "results", 0);
    if (!list) return results;
    if (!list->is_array()) return unexpected(ReadFailure{"invalid type for `results`"});
    for (const auto& record : *list) results.push_back(VQ_TRY(read_result(record)));
    return results;
}

}  // namespace

Result<std::vector<HistoricalMetricsResult>, PopularityError> map_google_ads_response(
    std::uint16_t status, std::string_view body) {
    if (is_success(status)) {
        auto results = read_metrics_response(body);
        if (!results) {
            return unexpected(PopularityError::unexpected_response("Google Ads response: " +
                                                                   results.error().message));
        }
        return std::move(*results);
    }
    const std::string detail = google_error_message(body);
    if (status == 401) {
        return unexpected(
            PopularityError::auth_failed("Google Ads rejected the credentials: " + detail));
    }
    if (status == 403) {
        if (body.find("DEVELOPER_TOKEN_NOT_APPROVED") != std::string_view::npos ||
            body.find("CLOUD_PROJECT_NOT_APPROVED") != std::string_view::npos) {
            return unexpected(PopularityError::forbidden(std::string(kBasicAccessText)));
        }
        return unexpected(PopularityError::forbidden(
            "Google Ads denied access. Check that this Google login can open the Google Ads "
            "account: " +
            detail));
    }
    return unexpected(PopularityError::upstream(status, clip_text(detail)));
}

Result<std::shared_ptr<KeywordPlannerClient>, PopularityError> KeywordPlannerClient::create(
    KeywordPlannerSettings settings, netkit::HttpClient http) {
    std::string customer = VQ_TRY(normalize_customer_id(settings.customer_id));
    std::optional<std::string> manager;
    if (settings.manager_customer_id) {
        manager = VQ_TRY(normalize_customer_id(*settings.manager_customer_id));
    }
    return std::make_shared<KeywordPlannerClient>(std::move(settings), std::move(http),
                                                  std::move(customer), std::move(manager));
}

KeywordPlannerClient::KeywordPlannerClient(KeywordPlannerSettings settings, netkit::HttpClient http,
                                           std::string customer_id,
                                           std::optional<std::string> manager_id)
    : settings_(std::move(settings)),
      http_(std::move(http)),
      customer_id_(std::move(customer_id)),
      manager_id_(std::move(manager_id)),
      policy_{std::chrono::seconds(2), std::chrono::seconds(16), std::chrono::seconds(60), 5, 5},
      gate_(std::chrono::seconds(1)) {}

std::vector<std::string> KeywordPlannerClient::secrets(std::string_view access_token) const {
    return {settings_.client_secret, settings_.refresh_token, settings_.developer_token,
            std::string(access_token)};
}

Result<HttpResponse, PopularityError> KeywordPlannerClient::send(
    const std::function<RequestSpec()>& build) {
    return send_paced(http_, policy_, gate_, build);
}

Result<std::string, PopularityError> KeywordPlannerClient::access_token() {
    std::lock_guard lock(token_mutex_);
    if (token_ && token_->expires > http_.clock().monotonic()) return token_->token;

    const auto build = [&] {
        RequestSpec spec(settings_.endpoints.token_endpoint);
        spec.method = netkit::HttpMethod::Post;
        spec.headers = {{"content-type", "application/x-www-form-urlencoded"}};
        spec.body = form_body({{"grant_type", "refresh_token"},
                               {"client_id", settings_.client_id},
                               {"client_secret", settings_.client_secret},
                               {"refresh_token", settings_.refresh_token}});
        return spec;
    };
    const HttpResponse response = VQ_TRY(send(build));
    token_ = VQ_TRY(read_token_response(response.status, mask_secrets(response.body, secrets({})),
                                        "Google rejected the OAuth refresh token",
                                        http_.clock().monotonic()));
    return token_->token;
}

Result<std::vector<HistoricalMetricsResult>, PopularityError>
KeywordPlannerClient::fetch_historical_metrics(const std::vector<std::string>& phrases,
                                               std::uint32_t language_id,
                                               std::uint32_t geo_target_id) {
    // Keys in alphabetical order, as nlohmann's object keeps them.
    const Json body_json = {
        {"geoTargetConstants",
         Json::array({"geoTargetConstants/" + std::to_string(geo_target_id)})},
        {"includeAdultKeywords", false},
        {"keywordPlanNetwork", "GOOGLE_SEARCH"},
        {"keywords", phrases},
        {"language", "languageConstants/" + std::to_string(language_id)},
    };
    const std::string body = to_compact_json(body_json);
    const std::string url = trim_trailing_slashes(settings_.endpoints.api_base) + "/" +
                            std::string(kGoogleAdsApiVersion) + "/customers/" + customer_id_ +
                            ":generateKeywordHistoricalMetrics";

    const auto sent = VQ_TRY(send_with_bearer(
        [&] { return access_token(); },
        [&] {
            std::lock_guard lock(token_mutex_);
            token_.reset();
        },
        [&](const std::string& token) {
            return send([&] {
                RequestSpec spec(url);
                spec.method = netkit::HttpMethod::Post;
                spec.headers.emplace_back("authorization", "Bearer " + token);
                if (!trim_unicode(settings_.developer_token).empty()) {
                    spec.headers.emplace_back("developer-token", settings_.developer_token);
                }
                if (manager_id_) spec.headers.emplace_back("login-customer-id", *manager_id_);
                spec.headers.emplace_back("content-type", "application/json");
                spec.body = body;
                return spec;
            });
        }));
    return map_google_ads_response(sent.response.status,
                                   mask_secrets(sent.response.body, secrets(sent.token)));
}

}  // namespace vorlaquin::popularity
