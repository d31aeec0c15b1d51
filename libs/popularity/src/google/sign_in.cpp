// The Google sign-in: the two steps, the slot, and the token and customer requests.
#include <openssl/sha.h>

#include <algorithm>

#include "callback_listener.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/json_read.hpp"
#include "vorlaquin/netkit/signing.hpp"
#include "vorlaquin/netkit/url.hpp"
#include "vorlaquin/popularity/google_sign_in.hpp"
#include "vorlaquin/popularity/http.hpp"

namespace vorlaquin::popularity {

struct WaitingSignIn {
    std::unique_ptr<detail::CallbackListener> listener;
    OAuthClient client;
    std::string redirect_uri;
    std::string verifier;
    std::string state;
};

GoogleSignInSlot::GoogleSignInSlot() = default;
GoogleSignInSlot::~GoogleSignInSlot() = default;

bool GoogleSignInSlot::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_ != nullptr;
}

std::optional<FinishedSignIn> GoogleSignInSlot::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void GoogleSignInSlot::clear() {
    std::unique_ptr<WaitingSignIn> dropped;
    std::lock_guard lock(mutex_);
    dropped = std::move(waiting_);
    finished_.reset();
}

void GoogleSignInSlot::store_waiting(std::unique_ptr<WaitingSignIn> waiting) {
    std::lock_guard lock(mutex_);
    finished_.reset();
    waiting_ = std::move(waiting);
}

void GoogleSignInSlot::store_finished(FinishedSignIn finished) {
    std::lock_guard lock(mutex_);
    waiting_.reset();
    finished_ = std::move(finished);
}

std::unique_ptr<WaitingSignIn> GoogleSignInSlot::take_waiting() {
    std::lock_guard lock(mutex_);
    finished_.reset();
    return std::move(waiting_);
}

namespace {

using netkit::HttpResponse;
using netkit::RequestSpec;

SignInError invalid_input(std::string message) {
    return {"invalid_input", std::move(message)};
}
SignInError internal(std::string message) {
    return {"internal", std::move(message)};
}
SignInError popularity_failure(const PopularityError& error) {
    return {"popularity_error", popularity_error_message(error)};
}

bool is_success(std::uint16_t status) {
    return status >= 200 && status <= 299;
}

std::string code_challenge(std::string_view verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return netkit::base64url_encode(
        std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

Result<HttpResponse, PopularityError> post_form(const netkit::HttpClient& http,
                                                const std::string& url, std::string body) {
    RequestSpec spec(url);
    spec.method = netkit::HttpMethod::Post;
    spec.headers = {{"content-type", "application/x-www-form-urlencoded"}};
    spec.body = std::move(body);
    auto response = netkit::send_raw(http, spec);
    if (!response) return unexpected(PopularityError::network(response.error().text));
    return std::move(*response);
}

// A member that must be text when present; a member of another type makes the record unreadable.
Result<std::optional<std::string>, bool> optional_text(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return unexpected(false);
    return std::optional(it->get<std::string>());
}

// The code for a refresh token, then an access token, then the customer list.
Result<std::vector<std::string>, PopularityError> complete_sign_in(
    GoogleSignInSlot& slot, const WaitingSignIn& waiting, const std::string& code,
    const netkit::HttpClient& http, const GoogleSignInOptions& options) {
    const OAuthClient& client = waiting.client;
    const HttpResponse exchanged =
        VQ_TRY(post_form(http, client.token_endpoint,
                         form_body({{"grant_type", "authorization_code"},
                                    {"code", code},
                                    {"client_id", client.client_id},
                                    {"client_secret", client.client_secret},
                                    {"redirect_uri", waiting.redirect_uri},
                                    {"code_verifier", waiting.verifier}})));
    if (!is_success(exchanged.status)) {
        return unexpected(PopularityError::auth_failed("Google did not accept the sign-in (" +
                                                       std::to_string(exchanged.status) +
                                                       "). Try again."));
    }
    const auto token_response = [] {
        return unexpected(PopularityError::unexpected_response("token response"));
    };
    auto tokens = netkit::read_json_document(exchanged.body);
    if (!tokens || !tokens->is_object()) return token_response();
    auto refresh_token = optional_text(*tokens, "refresh_token");
    auto scope = optional_text(*tokens, "scope");
    if (!refresh_token || !scope) return token_response();
    if (!*refresh_token || (*refresh_token)->empty()) {
        return unexpected(
            PopularityError::auth_failed("Google returned no refresh token. Try again."));
    }
    if (!scope_grants_ads(scope->value_or(""))) {
        return unexpected(PopularityError::auth_failed(
            "Google Ads access was not allowed. Sign in again and allow it."));
    }

    const HttpResponse refreshed =
        VQ_TRY(post_form(http, client.token_endpoint,
                         form_body({{"grant_type", "refresh_token"},
                                    {"client_id", client.client_id},
                                    {"client_secret", client.client_secret},
                                    {"refresh_token", **refresh_token}})));
    if (!is_success(refreshed.status)) {
        return unexpected(PopularityError::auth_failed("Google rejected the new sign-in (" +
                                                       std::to_string(refreshed.status) + ")."));
    }
    auto access = netkit::read_json_document(refreshed.body);
    if (!access || !access->is_object()) return token_response();
    auto access_token = optional_text(*access, "access_token");
    if (!access_token || !*access_token) return token_response();

    std::string base = options.endpoints.api_base;
    while (base.ends_with('/')) base.pop_back();
    RequestSpec list(base + "/" + std::string(kGoogleAdsApiVersion) +
                     "/customers:listAccessibleCustomers");
    list.headers = {{"Authorization", "Bearer " + **access_token}};
    auto listed = netkit::send_raw(http, list);
    if (!listed) return unexpected(PopularityError::network(listed.error().text));
    if (!is_success(listed->status)) {
        const std::string detail = google_error_message(
            mask_secrets(listed->body, {client.client_secret, **refresh_token, **access_token}));
        if (listed->status == 403) {
            return unexpected(PopularityError::forbidden(
                "Turn on the Google Ads API in this client's Google Cloud project, then sign in "
                "again. Google said: " +
                detail));
        }
        return unexpected(PopularityError::upstream(listed->status, clip_text(detail)));
    }
    auto accessible = netkit::read_json_document(listed->body);
    std::vector<std::string> names;
    bool readable = accessible && accessible->is_object();
    if (readable) {
        auto it = accessible->find("resourceNames");
        if (it != accessible->end() && !it->is_null()) {
            readable = it->is_array() && std::all_of(it->begin(), it->end(),
                                                     [](const Json& v) { return v.is_string(); });
            if (readable) names = it->get<std::vector<std::string>>();
        }
    }
    if (!readable) {
        return unexpected(PopularityError::unexpected_response("accessible customers"));
    }

    slot.store_finished({client.client_id, client.client_secret, client.token_endpoint,
                         std::move(**refresh_token)});
    return customer_ids_from_resource_names(names);
}

}  // namespace

bool scope_grants_ads(std::string_view scope) {
    while (!scope.empty()) {
        const std::size_t space = scope.find(' ');
        if (scope.substr(0, space) == kGoogleAdsScope) return true;
        if (space == std::string_view::npos) break;
        scope.remove_prefix(space + 1);
    }
    return false;
}

std::vector<std::string> customer_ids_from_resource_names(const std::vector<std::string>& names) {
    constexpr std::string_view kPrefix = "customers/";
    std::vector<std::string> ids;
    for (const auto& name : names) {
        if (name.size() != kPrefix.size() + 10 || !name.starts_with(kPrefix)) continue;
        const std::string_view digits = std::string_view(name).substr(kPrefix.size());
        if (std::all_of(digits.begin(), digits.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            ids.emplace_back(digits);
        }
    }
    return ids;
}

Result<std::string, SignInError> start_google_sign_in(GoogleSignInSlot& slot,
                                                      std::string_view client_json,
                                                      const GoogleSignInOptions& options) {
    auto client = read_client_file(client_json, options.endpoints.token_endpoint);
    if (!client) return unexpected(invalid_input(client.error().message));

    auto listener = detail::CallbackListener::bind();
    if (!listener) {
        return unexpected(internal(popularity_error_message(
            PopularityError::network("could not listen for the sign-in: " + listener.error()))));
    }
    auto waiting = std::make_unique<WaitingSignIn>();
    waiting->redirect_uri = "http://127.0.0.1:" + std::to_string((*listener)->port());
    waiting->listener = std::move(*listener);
    auto verifier = random_token(48);
    if (!verifier) return unexpected(internal(popularity_error_message(verifier.error())));
    auto state = random_token(16);
    if (!state) return unexpected(internal(popularity_error_message(state.error())));
    waiting->verifier = std::move(*verifier);
    waiting->state = std::move(*state);

    if (!netkit::parse_url(kGoogleAuthEndpoint)) {
        return unexpected(internal(
            popularity_error_message(PopularityError::invalid_input("bad Google sign-in URL"))));
    }
    std::string address = std::string(kGoogleAuthEndpoint) + "?" +
                          form_body({{"client_id", client->client_id},
                                     {"redirect_uri", waiting->redirect_uri},
                                     {"response_type", "code"},
                                     {"scope", kGoogleAdsScope},
                                     {"access_type", "offline"},
                                     {"prompt", "consent"},
                                     {"state", waiting->state},
                                     {"code_challenge", code_challenge(waiting->verifier)},
                                     {"code_challenge_method", "S256"}});
    waiting->client = std::move(*client);
    slot.store_waiting(std::move(waiting));
    return address;
}

Result<std::vector<std::string>, SignInError> finish_google_sign_in(
    GoogleSignInSlot& slot, const GoogleSignInOptions& options) {
    const std::unique_ptr<WaitingSignIn> waiting = slot.take_waiting();
    if (!waiting) return unexpected(invalid_input("Start the Google sign-in first."));

    netkit::HttpClientConfig config;
    config.request_timeout = std::chrono::seconds(30);
    auto http = netkit::build_http_client(std::move(config));
    if (!http) return unexpected(internal("http client: " + http.error().text));

    const detail::CallbackOutcome outcome =
        waiting->listener->wait(waiting->state, options.callback_timeout);
    switch (outcome.kind) {
        case detail::CallbackOutcome::Kind::TimedOut:
            return unexpected(popularity_failure(
                PopularityError::auth_failed("Google sign-in timed out. Try again.")));
        case detail::CallbackOutcome::Kind::Error:
            return unexpected(popularity_failure(PopularityError::auth_failed(
                "Google sign-in was cancelled (" + outcome.value + ").")));
        case detail::CallbackOutcome::Kind::AcceptFailed:
            return unexpected(popularity_failure(PopularityError::network(outcome.value)));
        case detail::CallbackOutcome::Kind::Code:
            break;
    }
    auto ids = complete_sign_in(slot, *waiting, outcome.value, *http, options);
    if (!ids) return unexpected(popularity_failure(ids.error()));
    if (ids->empty()) {
        return unexpected(SignInError{
            "popularity_error",
            "This Google login has no Google Ads account. Sign in with the login that opens your "
            "Google Ads account."});
    }
    return std::move(*ids);
}

}  // namespace vorlaquin::popularity
