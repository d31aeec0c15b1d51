#include "vorlaquin/console-google/token.hpp"

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/json_read.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;

// What Google's service-account addresses end with: a dot and the issuing domain.
constexpr std::string_view kServiceAccountSuffix = ".gserviceaccount.com";
constexpr std::string_view kGrantType = "urn:ietf:params:oauth:grant-type:jwt-bearer";

PlayError invalid(std::string text) {
    return PlayError::of(K::InvalidCredentials, std::move(text));
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_service_account_email(std::string_view email) {
    const auto at = email.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    if (email.size() - at - 1 < 20) return false;
    return email.ends_with(kServiceAccountSuffix);
}

std::int64_t unix_seconds(const Clock& clock) {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

}  // namespace

Result<ServiceAccountKey, PlayError> parse_service_account_key(std::string_view text) {
    auto parsed = netkit::read_json_document(text);
    const auto not_a_key = [] { return invalid("file is not a service account JSON key"); };
    if (!parsed || !parsed->is_object()) return unexpected(not_a_key());
    ServiceAccountKey key;
    const std::pair<const char*, std::string*> members[] = {
        {"type", &key.type},
        {"project_id", &key.project_id},
        {"private_key_id", &key.private_key_id},
        {"private_key", &key.private_key},
        {"client_email", &key.client_email},
        {"client_id", &key.client_id},
    };
    for (const auto& [name, out] : members) {
        auto it = parsed->find(name);
        if (it == parsed->end()) continue;
        if (!it->is_string()) return unexpected(not_a_key());
        *out = it->get<std::string>();
    }
    VQ_TRY(validate_service_account_key(key));
    return key;
}

Result<void, PlayError> validate_service_account_key(const ServiceAccountKey& key) {
    if (key.type != "service_account") {
        return unexpected(
            invalid(R"("type" must be "service_account" (OAuth client files are not supported))"));
    }
    if (!is_service_account_email(trim_unicode(key.client_email))) {
        return unexpected(invalid("client_email must be a ...@..." +
                                  std::string(kServiceAccountDomain) + " address"));
    }
    const std::string_view key_id = trim_unicode(key.private_key_id);
    bool key_id_ok = !key_id.empty();
    for (char c : key_id) key_id_ok = key_id_ok && is_ascii_alnum(c);
    if (!key_id_ok) return unexpected(invalid("private_key_id is missing or malformed"));
    VQ_TRY(rsa_signing_key_from_pem(key.private_key));
    return {};
}

Result<netkit::Rs256Key, PlayError> rsa_signing_key_from_pem(std::string_view pem) {
    auto key = netkit::parse_rsa_private_key(pem);
    if (!key) return unexpected(invalid("private_key is not a valid RSA PEM private key"));
    return std::move(*key);
}

Result<PlayTokenSource, PlayError> new_play_token_source(const ServiceAccountKey& key,
                                                         std::string token_url,
                                                         std::shared_ptr<Clock> clock) {
    VQ_TRY(validate_service_account_key(key));
    PlayTokenSource source;
    source.issuer = std::string(trim_unicode(key.client_email));
    source.key_id = std::string(trim_unicode(key.private_key_id));
    source.signing_key = VQ_TRY(rsa_signing_key_from_pem(key.private_key));
    source.token_url = std::move(token_url);
    source.scope = std::string(kPublisherScope);
    source.clock = std::move(clock);
    return source;
}

Result<std::string, PlayError> sign_play_assertion(const PlayTokenSource& source,
                                                   std::int64_t now) {
    nlohmann::ordered_json header;
    header["typ"] = "JWT";
    header["alg"] = "RS256";
    header["kid"] = source.key_id;
    nlohmann::ordered_json claims;
    claims["iss"] = source.issuer;
    claims["scope"] = source.scope;
    claims["aud"] = source.token_url;
    claims["iat"] = now;
    claims["exp"] = now + 3600;
    auto token = netkit::sign_rs256_jwt(source.signing_key, header.dump(), claims.dump());
    if (!token) return unexpected(PlayError::of(K::Signing, token.error().message));
    return std::move(*token);
}

Result<std::string, PlayError> play_access_token(const PlayTokenSource& source,
                                                 const netkit::HttpClient& http) {
    std::lock_guard lock(source.cache->lock);
    const std::int64_t now = unix_seconds(*source.clock);
    if (const auto& cached = source.cache->token; cached && now < cached->expires_at - 300) {
        return cached->access_token;
    }
    const std::string assertion = VQ_TRY(sign_play_assertion(source, now));

    netkit::RequestSpec spec(source.token_url);
    spec.method = netkit::HttpMethod::Post;
    spec.headers = {{"content-type", "application/x-www-form-urlencoded"}};
    std::string body = "grant_type=";
    netkit::append_form_encoded(body, kGrantType);
    body += "&assertion=";
    netkit::append_form_encoded(body, assertion);
    spec.body = std::move(body);
    auto sent = netkit::send_raw(http, spec);
    if (!sent) return unexpected(play_network_error(sent.error()));

    if (sent->status < 200 || sent->status > 299) {
        std::string message;
        if (auto parsed = netkit::read_json_document(sent->body); parsed && parsed->is_object()) {
            if (auto description = parsed->find("error_description");
                description != parsed->end() && !description->is_null()) {
                if (description->is_string()) message = description->get<std::string>();
            } else if (auto error = parsed->find("error");
                       error != parsed->end() && error->is_string()) {
                message = error->get<std::string>();
            }
        }
        if (message.empty()) message = "HTTP " + std::to_string(sent->status);
        return unexpected(PlayError::of(K::SignInFailed, std::move(message)));
    }

    const auto no_token = [] {
        return PlayError::of(K::Unexpected, "token response without access_token");
    };
    auto parsed = netkit::read_json_document(sent->body);
    if (!parsed || !parsed->is_object()) return unexpected(no_token());
    auto token = parsed->find("access_token");
    if (token == parsed->end() || !token->is_string()) return unexpected(no_token());
    std::int64_t lifetime = 3600;
    if (auto expires = parsed->find("expires_in");
        expires != parsed->end() && !expires->is_null()) {
        if (!expires->is_number_integer()) return unexpected(no_token());
        lifetime = expires->get<std::int64_t>();
    }
    source.cache->token = CachedToken{token->get<std::string>(), now + lifetime};
    return source.cache->token->access_token;
}

void invalidate_play_token(const PlayTokenSource& source) {
    std::lock_guard lock(source.cache->lock);
    source.cache->token.reset();
}

}  // namespace vorlaquin::console_google
