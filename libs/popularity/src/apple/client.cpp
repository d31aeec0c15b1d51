// The Apple Ads client: endpoint checks, the access token, the authorised request, the access
// list with the ad account it settles, and paged queries.
#include "vorlaquin/popularity/apple_ads.hpp"

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/json_read.hpp"
#include "vorlaquin/netkit/signing.hpp"
#include "wire.hpp"

namespace vorlaquin::popularity {

namespace {

using netkit::HttpResponse;
using netkit::RequestSpec;

constexpr std::string_view kAdAccountHeader = "x-ap-context";

std::string without_trailing_slashes(std::string_view base) {
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base);
}

Result<void, PopularityError> check_endpoints(const AppleAdsConfig& config) {
    const std::string token_host = netkit::url_host(kAppleAdsTokenUrl);
    const std::string api_host = netkit::url_host(kAppleAdsApiBase);
    const bool local_pair = netkit::is_loopback_host(netkit::url_host(config.token_url)) &&
                            netkit::is_loopback_host(netkit::url_host(config.base_url));
    if (!local_pair && !netkit::is_credential_host(config.token_url, token_host)) {
        return unexpected(
            PopularityError::invalid_input("Apple Ads token URL must be https on " + token_host));
    }
    if (!local_pair && !netkit::is_credential_host(config.base_url, api_host)) {
        return unexpected(
            PopularityError::invalid_input("Apple Ads API URL must be https on " + api_host));
    }
    return {};
}

Result<AdAccountAccess, std::string> read_acl_entry(const Json& entry) {
    VQ_TRY(strict::expect_struct(entry, "AclEntry"));
    const Json& account = *VQ_TRY(strict::required_member(entry, "adAccount"));
    VQ_TRY(strict::expect_struct(account, "AclAccount"));
    AdAccountAccess access;
    access.id = VQ_TRY(strict::read_u64(*VQ_TRY(strict::required_member(account, "id"))));
    if (const Json* name = strict::member(account, "name")) {
        access.name = VQ_TRY(strict::read_text(*name));
    }
    if (const Json* org = strict::optional_member(account, "orgId")) {
        access.org_id = VQ_TRY(strict::read_u64(*org));
    }
    if (const Json* roles = strict::member(entry, "roles")) {
        if (!roles->is_array()) return unexpected(strict::invalid_type(*roles, "a sequence"));
        for (const Json& role : *roles) access.roles.push_back(VQ_TRY(strict::read_text(role)));
    }
    return access;
}

Result<std::vector<AdAccountAccess>, std::string> read_acl_response(const Json& document) {
    VQ_TRY(strict::expect_struct(document, "AclResponse"));
    const Json& result = *VQ_TRY(strict::required_member(document, "result"));
    VQ_TRY(strict::expect_struct(result, "AclResult"));
    std::vector<AdAccountAccess> accounts;
    const Json* acls = strict::member(result, "acls");
    if (!acls) return accounts;
    if (!acls->is_array()) return unexpected(strict::invalid_type(*acls, "a sequence"));
    for (const Json& entry : *acls) accounts.push_back(VQ_TRY(read_acl_entry(entry)));
    return accounts;
}

// One page of a paged query: its rows go to `take_row`; gives the row count and the total.
struct PageCount {
    std::uint64_t rows = 0;
    std::optional<std::uint64_t> total;
};

Result<PageCount, std::string> read_page(const Json& page, const AppleAdsClient::RowSink& take) {
    VQ_TRY(strict::expect_struct(page, "InsightsResponse"));
    PageCount count;
    if (const Json* result = strict::optional_member(page, "result")) {
        VQ_TRY(strict::expect_struct(*result, "InsightsResult"));
        if (const Json* rows = strict::member(*result, "rows")) {
            if (!rows->is_array()) return unexpected(strict::invalid_type(*rows, "a sequence"));
            for (const Json& row : *rows) VQ_TRY(take(row));
            count.rows = rows->size();
        }
    }
    if (const Json* pagination = strict::optional_member(page, "pagination")) {
        VQ_TRY(strict::expect_struct(*pagination, "PaginationResult"));
        if (const Json* total = strict::optional_member(*pagination, "totalCount")) {
            count.total = VQ_TRY(strict::read_u64(*total));
        }
    }
    return count;
}

}  // namespace

Result<std::shared_ptr<AppleAdsClient>, PopularityError> AppleAdsClient::create(
    AppleAdsConfig config, netkit::HttpClient http) {
    VQ_TRY(check_apple_ads_config(config));
    VQ_TRY(check_endpoints(config));
    return std::make_shared<AppleAdsClient>(std::move(config), std::move(http), Passkey{});
}

AppleAdsClient::AppleAdsClient(AppleAdsConfig config, netkit::HttpClient http, Passkey)
    : config_(std::move(config)),
      http_(std::move(http)),
      api_base_(without_trailing_slashes(config_.base_url)),
      gate_(config_.min_interval),
      account_(config_.account_id) {}

Result<HttpResponse, PopularityError> AppleAdsClient::send(
    const std::function<RequestSpec()>& build) {
    return send_paced(http_, config_.backoff, gate_, build);
}

Result<std::string, PopularityError> AppleAdsClient::access_token() {
    std::lock_guard lock(token_mutex_);
    Clock& clock = http_.clock();
    if (token_ && clock.monotonic() < token_->expires) return token_->token;

    auto key = netkit::parse_p256_private_key(trim_unicode(config_.private_key_pem));
    if (!key) {
        return unexpected(PopularityError::auth_failed(
            "Apple Ads private key is not a valid P-256 PEM (expected EC PRIVATE KEY or PRIVATE "
            "KEY)"));
    }
    const auto issued_at = std::chrono::floor<std::chrono::seconds>(clock.now());
    ClientSecretClaims claims{config_.client_id,
                              config_.team_id,
                              config_.key_id,
                              issued_at.time_since_epoch().count(),
                              static_cast<std::uint64_t>(config_.client_secret_lifetime.count()),
                              std::move(*key)};
    const std::string client_secret = VQ_TRY(apple_ads_client_secret(claims));

    const std::string form = form_body({{"grant_type", "client_credentials"},
                                        {"client_id", config_.client_id},
                                        {"client_secret", client_secret},
                                        {"scope", "searchadsorg"}});
    const HttpResponse response = VQ_TRY(send([&] {
        RequestSpec spec(config_.token_url);
        spec.method = netkit::HttpMethod::Post;
        spec.headers = {{"content-type", "application/x-www-form-urlencoded"}};
        spec.body = form;
        return spec;
    }));
    const std::string body =
        mask_secrets(read_body_text(response.body), {client_secret, config_.private_key_pem});
    token_ = VQ_TRY(read_token_response(response.status, body, "Apple rejected the API credentials",
                                        clock.monotonic()));
    return token_->token;
}

void AppleAdsClient::clear_access_token() {
    std::lock_guard lock(token_mutex_);
    token_.reset();
}

Result<Json, PopularityError> AppleAdsClient::send_ads_request(netkit::HttpMethod method,
                                                               std::string_view path,
                                                               std::optional<std::uint64_t> account,
                                                               const Json* body, AdsDecode decode) {
    const std::string url = api_base_ + std::string(path);
    const std::optional<std::string> body_text =
        body ? std::optional(to_compact_json(*body)) : std::nullopt;

    const auto sent = VQ_TRY(send_with_bearer(
        [&] { return access_token(); }, [&] { clear_access_token(); },
        [&](const std::string& token) {
            return send([&] {
                RequestSpec spec(url);
                spec.method = method;
                spec.headers.emplace_back("authorization", "Bearer " + token);
                if (account) {
                    spec.headers.emplace_back(kAdAccountHeader,
                                              "adAccountId=" + std::to_string(*account));
                }
                if (body_text) {
                    spec.headers.emplace_back("content-type", "application/json");
                    spec.body = *body_text;
                }
                return spec;
            });
        }));
    const HttpResponse& response = sent.response;
    const std::string cleaned =
        mask_secrets(read_body_text(response.body), {config_.private_key_pem, sent.token});
    const auto status = response.status;
    if (status >= 200 && status <= 299) {
        auto document = netkit::read_json_document(
            cleaned, {.reject_duplicate_keys = decode == AdsDecode::strict});
        if (!document) return unexpected(ads_response_error(document.error().text()));
        return std::move(*document);
    }
    if (status == 401) {
        return unexpected(
            PopularityError::auth_failed("Apple Ads rejected the token: " + clip_text(cleaned)));
    }
    if (status == 403) {
        return unexpected(
            PopularityError::forbidden("Apple Ads API role lacks access: " + clip_text(cleaned)));
    }
    return unexpected(PopularityError::upstream(status, clip_text(cleaned)));
}

Result<std::vector<AdAccountAccess>, PopularityError> AppleAdsClient::list_ad_accounts() {
    const Json document = VQ_TRY(send_ads_request(netkit::HttpMethod::Get, "/acls", std::nullopt,
                                                  nullptr, AdsDecode::strict));
    auto accounts = read_acl_response(document);
    if (!accounts) return unexpected(ads_response_error(accounts.error()));
    return std::move(*accounts);
}

Result<std::uint64_t, PopularityError> AppleAdsClient::ad_account_id() {
    {
        std::lock_guard lock(account_mutex_);
        if (account_) return *account_;
    }
    const auto accounts = VQ_TRY(list_ad_accounts());
    if (accounts.empty()) {
        return unexpected(PopularityError::forbidden("the Apple Ads API user has no ad accounts"));
    }
    if (accounts.size() > 1) {
        return unexpected(PopularityError::not_configured(
            std::to_string(accounts.size()) +
            " Apple Ads ad accounts available; choose one in settings"));
    }
    std::lock_guard lock(account_mutex_);
    account_ = accounts.front().id;
    return *account_;
}

Result<void, PopularityError> AppleAdsClient::query_paged(std::string_view path, const Json& body,
                                                          std::optional<std::uint64_t> account,
                                                          const RowSink& take_row) {
    const std::uint32_t page_size = config_.page_size;
    for (std::uint64_t offset = 0;;) {
        const Json page_body = with_pagination(body, offset, page_size);
        const Json page = VQ_TRY(send_ads_request(netkit::HttpMethod::Post, path, account,
                                                  &page_body, AdsDecode::strict));
        auto count = read_page(page, take_row);
        if (!count) return unexpected(ads_response_error(count.error()));
        offset += count->rows;
        if (count->rows == 0) return {};
        const bool more = count->total ? offset < *count->total : count->rows >= page_size;
        if (!more) return {};
    }
}

Json report_time_range(Day first, Day last) {
    return Json{{"start", format_day(first)}, {"end", format_day(last)}, {"timeZone", "ORTZ"}};
}

}  // namespace vorlaquin::popularity
