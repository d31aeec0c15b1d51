#include "vorlaquin/console-apple/client.hpp"

#include <algorithm>
#include <chrono>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/request.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_apple {

namespace {

constexpr std::size_t kKeyIdLength = 10;
constexpr netkit::Duration kApiTimeout{30'000};
constexpr std::string_view kPkcs8Begin = "-----BEGIN PRIVATE KEY-----";

AscError invalid_credentials(std::string text) {
    return AscError::of(AscError::Kind::InvalidCredentials, std::move(text));
}

bool is_issuer_id(std::string_view id) {
    constexpr std::size_t group_sizes[] = {8, 4, 4, 4, 12};
    std::size_t group = 0;
    std::size_t start = 0;
    while (true) {
        const auto dash = id.find('-', start);
        const auto piece =
            id.substr(start, dash == std::string_view::npos ? id.npos : dash - start);
        if (group >= std::size(group_sizes) || piece.size() != group_sizes[group]) return false;
        for (char c : piece) {
            if (hex_digit_value(c) < 0) return false;
        }
        ++group;
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    return group == std::size(group_sizes);
}

bool is_key_id(std::string_view id) {
    if (id.size() != kKeyIdLength) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::int64_t unix_seconds(const Clock& clock) {
    return std::chrono::floor<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

Result<netkit::HttpClient, AscError> build_handle(const AscClientOptions& options,
                                                  netkit::Duration timeout,
                                                  std::uint32_t max_redirects) {
    netkit::HttpClientConfig config;
    config.user_agent.clear();
    config.proxy = options.proxy;
    config.request_timeout = timeout;
    config.max_redirects = max_redirects;
    auto built = netkit::build_http_client(std::move(config));
    if (!built) return unexpected(asc_network_error(built.error()));
    return std::move(*built);
}

Result<std::string, AscError> choose_base_url(const std::optional<std::string>& override_url,
                                              const AscClientOptions& options) {
    if (!override_url) return "https://" + options.api_host + "/";
    auto parts = netkit::parse_url(*override_url);
    if (!parts) return unexpected(AscError::invalid_input("bad base url: " + parts.error()));
    // An override is the program's own configuration: the API host over https, or a local server
    // (tests and local set-ups).
    const std::string host = netkit::url_host(*override_url);
    if (!netkit::is_loopback_host(host) &&
        !netkit::is_credential_host(*override_url, options.api_host)) {
        return unexpected(AscError::of(AscError::Kind::RefusedHost, host));
    }
    // The path must end with a slash so that API paths are appended to it; it goes before any
    // query or fragment (an empty path becomes "/").
    std::string url = *override_url;
    const auto authority = url.find("://") == std::string::npos ? 0 : url.find("://") + 3;
    const auto path_end = std::min(url.find_first_of("?#", authority), url.size());
    const auto path_start = std::min(url.find('/', authority), path_end);
    if (path_start == path_end || url[path_end - 1] != '/') url.insert(path_end, "/");
    return url;
}

}  // namespace

struct AscClient::Private {};

AscClient::AscClient(Parts parts, Private)
    : base_url_(std::move(parts.base_url)),
      issuer_id_(std::move(parts.issuer_id)),
      key_id_(std::move(parts.key_id)),
      signing_key_(std::move(parts.signing_key)),
      clock_(std::move(parts.clock)),
      api_client_(std::move(parts.api_client)),
      download_client_(std::move(parts.download_client)),
      upload_client_(std::move(parts.upload_client)) {}

Result<netkit::Es256Key, AscError> parse_asc_private_key(std::string_view pem) {
    auto refused = [] {
        return invalid_credentials(
            "private key is not a valid App Store Connect .p8 (PKCS#8 EC P-256) key");
    };
    if (pem.find(kPkcs8Begin) == std::string_view::npos) return unexpected(refused());
    auto key = netkit::parse_p256_private_key(pem);
    if (!key) return unexpected(refused());
    return std::move(*key);
}

Result<void, AscError> check_asc_credentials(std::string_view issuer_id, std::string_view key_id,
                                             std::string_view private_key_pem) {
    if (!is_issuer_id(issuer_id)) {
        return unexpected(invalid_credentials(
            "issuer ID must be a UUID like 57246542-96fe-1a63-e053-0824d011072a"));
    }
    if (!is_key_id(key_id)) {
        return unexpected(invalid_credentials("key ID must be " + std::to_string(kKeyIdLength) +
                                              " letters/digits (from the AuthKey_<KEYID>.p8 "
                                              "file name)"));
    }
    VQ_TRY(parse_asc_private_key(private_key_pem));
    return {};
}

Result<std::shared_ptr<const AscClient>, AscError> build_asc_client(
    std::string_view issuer_id, std::string_view key_id, std::string_view private_key_pem,
    const std::optional<std::string>& base_url_override, const AscClientOptions& options) {
    const std::string issuer = ascii_lower(trim_unicode(issuer_id));
    const std::string key = ascii_upper(trim_unicode(key_id));
    const std::string_view pem = trim_unicode(private_key_pem);
    VQ_TRY(check_asc_credentials(issuer, key, pem));
    std::string base_url = VQ_TRY(choose_base_url(base_url_override, options));
    netkit::Es256Key signing_key = VQ_TRY(parse_asc_private_key(pem));
    netkit::HttpClient api = VQ_TRY(build_handle(options, kApiTimeout, 0));
    netkit::HttpClient download = VQ_TRY(build_handle(options, kApiTimeout * 4, 3));
    netkit::HttpClient upload = VQ_TRY(build_handle(options, kApiTimeout * 4, 0));
    std::shared_ptr<Clock> clock =
        options.clock ? options.clock
                      : std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &system_clock());
    return std::make_shared<const AscClient>(
        AscClient::Parts{std::move(base_url), issuer, key, std::move(signing_key), std::move(clock),
                         std::move(api), std::move(download), std::move(upload)},
        AscClient::Private{});
}

Result<std::string, AscError> asc_token(const AscClient& client) {
    const std::int64_t now = unix_seconds(*client.clock_);
    std::lock_guard lock(client.token_mutex_);
    if (client.token_ && static_cast<std::uint64_t>(now - client.token_->issued_at) <
                             static_cast<std::uint64_t>(kAscTokenReuseSeconds)) {
        return client.token_->token;
    }
    // Member order is part of the token's text: typ, alg, kid; iss, iat, exp, aud.
    const std::string header_json =
        R"({"typ":"JWT","alg":"ES256","kid":)" + Json(client.key_id_).dump() + "}";
    const std::string claims_json = R"({"iss":)" + Json(client.issuer_id_).dump() + R"(,"iat":)" +
                                    std::to_string(now) + R"(,"exp":)" +
                                    std::to_string(now + kAscTokenLifetimeSeconds) +
                                    R"(,"aud":"appstoreconnect-v1"})";
    auto signed_token = netkit::sign_es256_jwt(client.signing_key_, header_json, claims_json);
    if (!signed_token) {
        const auto& error = signed_token.error();
        return unexpected(
            AscError::of(AscError::Kind::Token, error.kind == netkit::SigningError::Kind::InvalidKey
                                                    ? netkit::display_signing_error(error)
                                                    : error.message));
    }
    client.token_ = AscClient::CachedToken{*signed_token, now};
    return std::move(*signed_token);
}

void invalidate_asc_token(const AscClient& client) {
    std::lock_guard lock(client.token_mutex_);
    client.token_.reset();
}

}  // namespace vorlaquin::console_apple
