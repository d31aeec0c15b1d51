#include "vorlaquin/popularity/credentials.hpp"

#include <charconv>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/json_read.hpp"

namespace vorlaquin::popularity {

namespace {

constexpr std::string_view kNotAClientFile =
    "This is not an OAuth client file. In Google Cloud, open Clients and download the JSON of a "
    "Desktop app client.";

// The override when it may receive Google credentials, else the published endpoint.
std::string trusted_endpoint(const std::optional<std::string>& override_url,
                             std::string_view published) {
    if (!override_url) return std::string(published);
    const std::string google_host = netkit::url_host(published);
    const bool trusted = netkit::is_credential_host(*override_url, google_host) ||
                         netkit::is_loopback_host(netkit::url_host(*override_url));
    return trusted ? *override_url : std::string(published);
}

struct ClientSection {
    std::string client_id;
    std::string client_secret;
    std::optional<std::string> token_uri;
};

// A section as an object, or as the array [client_id, client_secret, token_uri?].
std::optional<ClientSection> read_section(const Json& value) {
    const Json* id = nullptr;
    const Json* secret = nullptr;
    const Json* token = nullptr;
    if (value.is_object()) {
        auto find = [&](const char* key) -> const Json* {
            auto it = value.find(key);
            return it == value.end() ? nullptr : &*it;
        };
        id = find("client_id");
        secret = find("client_secret");
        token = find("token_uri");
    } else if (value.is_array() && (value.size() == 2 || value.size() == 3)) {
        id = &value[0];
        secret = &value[1];
        if (value.size() == 3) token = &value[2];
    } else {
        return std::nullopt;
    }
    if (!id || !secret || !id->is_string() || !secret->is_string()) return std::nullopt;
    ClientSection section{id->get<std::string>(), secret->get<std::string>(), std::nullopt};
    if (token && !token->is_null()) {
        if (!token->is_string()) return std::nullopt;
        section.token_uri = token->get<std::string>();
    }
    return section;
}

}  // namespace

GoogleAdsEndpoints google_ads_endpoints(const std::optional<std::string>& token_override,
                                        const std::optional<std::string>& api_base_override) {
    return {trusted_endpoint(token_override, kGoogleTokenEndpoint),
            trusted_endpoint(api_base_override, kGoogleAdsApiBase)};
}

Result<OAuthClient, PopularityError> read_client_file(std::string_view text,
                                                      std::string_view token_endpoint) {
    if (text.size() > 16384) {
        return unexpected(
            PopularityError::invalid_input("This file is too large to be an OAuth client file."));
    }
    auto not_a_client = [] {
        return unexpected(PopularityError::invalid_input(std::string(kNotAClientFile)));
    };
    auto document = netkit::read_json_document(text, {.reject_duplicate_keys = true});
    if (!document) return not_a_client();

    // The file is {"installed": ..., "web": ...}, or the array [installed, web].
    const Json* installed = nullptr;
    const Json* web = nullptr;
    if (document->is_object()) {
        if (auto it = document->find("installed"); it != document->end()) installed = &*it;
        if (auto it = document->find("web"); it != document->end()) web = &*it;
    } else if (document->is_array() && document->size() == 2) {
        installed = &(*document)[0];
        web = &(*document)[1];
    } else {
        return not_a_client();
    }
    std::optional<ClientSection> section;
    if (installed && !installed->is_null()) {
        section = read_section(*installed);
        if (!section) return not_a_client();
    }
    if (!section) {
        if (web && !web->is_null()) {
            return unexpected(PopularityError::invalid_input(
                "This client is a Web application. Create a Desktop app client instead."));
        }
        return not_a_client();
    }

    OAuthClient client{std::string(trim_unicode(section->client_id)),
                       std::string(trim_unicode(section->client_secret)),
                       {}};
    if (client.client_id.empty() || client.client_secret.empty()) {
        return unexpected(
            PopularityError::invalid_input("The client file has no client ID or secret."));
    }
    // The file may name its own token endpoint, but the code and the client secret go only to an
    // https address on the configured Google token host.
    const auto& uri = section->token_uri;
    const bool usable = uri && uri->starts_with("https://") &&
                        netkit::is_credential_host(*uri, netkit::url_host(token_endpoint));
    client.token_endpoint = usable ? *uri : std::string(token_endpoint);
    return client;
}

Result<void, PopularityError> check_apple_ads_config(const AppleAdsConfig& config) {
    std::string missing;
    auto note = [&](std::string_view name, std::string_view value) {
        if (!trim_unicode(value).empty()) return;
        if (!missing.empty()) missing += ", ";
        missing += name;
    };
    note("client_id", config.client_id);
    note("team_id", config.team_id);
    note("key_id", config.key_id);
    note("private_key_pem", config.private_key_pem);
    if (!missing.empty()) {
        return unexpected(
            PopularityError::not_configured("Apple Ads credentials missing: " + missing));
    }
    if (config.batch_size == 0) {
        return unexpected(PopularityError::invalid_input("batch_size must be > 0"));
    }
    if (config.page_size < 1 || config.page_size > 10000) {
        return unexpected(PopularityError::invalid_input("page_size must be 1..=10000"));
    }
    if (config.lookback_weeks == 0) {
        return unexpected(PopularityError::invalid_input("lookback_weeks must be > 0"));
    }
    if (!netkit::parse_p256_private_key(trim_unicode(config.private_key_pem))) {
        return unexpected(PopularityError::auth_failed(
            "Apple Ads private key is not a valid P-256 PEM (expected EC PRIVATE KEY or PRIVATE "
            "KEY)"));
    }
    return {};
}

Result<AppleAdsConfig, PopularityError> apple_ads_config(
    const AppleAdsCredentialTexts& credentials, const std::optional<std::string>& token_url,
    const std::optional<std::string>& base_url) {
    AppleAdsConfig config;
    if (credentials.org_id) {
        std::string_view digits = trim_unicode(*credentials.org_id);
        if (!digits.empty()) {
            if (digits.starts_with('+')) digits.remove_prefix(1);
            std::uint64_t id = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
            if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
                return unexpected(
                    PopularityError::invalid_input("Apple Ads org id must be a number"));
            }
            config.account_id = id;
        }
    }
    config.client_id = trim_unicode(credentials.client_id);
    config.team_id = trim_unicode(credentials.team_id);
    config.key_id = trim_unicode(credentials.key_id);
    config.private_key_pem = credentials.private_key_pem;
    if (token_url) config.token_url = *token_url;
    if (base_url) config.base_url = *base_url;
    return config;
}

Result<std::string, PopularityError> apple_ads_client_secret(const ClientSecretClaims& claims) {
    constexpr std::uint64_t kMaxLifetime = 180ull * 86400 - 1;
    if (claims.lifetime < 1 || claims.lifetime > kMaxLifetime) {
        return unexpected(PopularityError::invalid_input(
            "client secret lifetime must be between 1 second and 180 days"));
    }
    // Member order is part of the token: both objects are written by hand.
    const std::string header =
        R"({"typ":"JWT","alg":"ES256","kid":)" + to_compact_json(Json(claims.key_id)) + "}";
    const std::string body =
        R"({"iss":)" + to_compact_json(Json(claims.team_id)) + R"(,"sub":)" +
        to_compact_json(Json(claims.client_id)) + R"(,"aud":")" + std::string(kAppleIdAudience) +
        R"(","iat":)" + std::to_string(claims.issued_at) + R"(,"exp":)" +
        std::to_string(claims.issued_at + static_cast<std::int64_t>(claims.lifetime)) + "}";
    auto token = netkit::sign_es256_jwt(claims.key, header, body);
    if (!token) {
        return unexpected(PopularityError::auth_failed(
            "Apple Ads client secret: " + netkit::display_signing_error(token.error())));
    }
    return std::move(*token);
}

}  // namespace vorlaquin::popularity
