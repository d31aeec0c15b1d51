#include "vorlaquin/popularity/http.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/json_read.hpp"
#include "vorlaquin/netkit/signing.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::popularity {

netkit::HttpClient popularity_http_client(std::shared_ptr<Clock> clock) {
    netkit::HttpClientConfig config;
    config.proxy = netkit::default_client_config().proxy;
    config.user_agent = std::string(kPopularityUserAgent);
    config.request_timeout = std::chrono::seconds(60);
    config.connect_timeout = std::chrono::seconds(15);
    auto built = netkit::build_http_client(std::move(config), clock);
    if (built) return std::move(*built);
    log_event(LogLevel::warn, "popularity::http",
              "custom HTTP client failed to build; using defaults",
              {{"error", netkit::display_net_error(built.error())}});
    auto fallback = netkit::build_http_client(netkit::HttpClientConfig{}, std::move(clock));
    // Only a broken curl installation fails twice; nothing can send without a client.
    if (!fallback) std::abort();
    return std::move(*fallback);
}

std::string mask_secrets(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out(text);
    for (const auto& secret : secrets) {
        if (secret.size() <= 3) continue;
        std::string masked;
        std::size_t from = 0;
        for (auto at = out.find(secret); at != std::string::npos; at = out.find(secret, from)) {
            masked.append(out, from, at - from);
            masked += "***";
            from = at + secret.size();
        }
        masked.append(out, from, std::string::npos);
        out = std::move(masked);
    }
    return out;
}

std::string clip_text(std::string_view text) {
    constexpr std::size_t kMaxChars = 300;
    const std::string_view trimmed = trim_unicode(text);
    const std::string_view head = truncate_chars(trimmed, kMaxChars);
    if (head.size() == trimmed.size()) return std::string(trimmed);
    return std::string(head) + "\u2026";
}

std::string read_body_text(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size();) append_utf8(out, decode_utf8(bytes, pos));
    return out;
}

Result<netkit::HttpResponse, PopularityError> send_paced(
    const netkit::HttpClient& http, const netkit::BackoffPolicy& policy, netkit::RateGate& gate,
    const std::function<netkit::RequestSpec()>& build) {
    Clock& clock = http.clock();
    auto response = netkit::send_with_backoff(
        policy,
        [&]() {
            gate.wait_turn(clock);
            return netkit::send_raw(http, build());
        },
        clock);
    if (!response) return unexpected(popularity_send_error(response.error()));
    const auto status = response->status;
    if (status == 429 || status == 502 || status == 503 || status == 504) {
        // The resends are used up: the server's own wait, unlimited, goes to the caller.
        auto hint = netkit::retry_after(response->headers);
        if (!hint) hint = netkit::read_header_seconds(response->headers, "ratelimit-reset");
        return unexpected(PopularityError::rate_limited(hint));
    }
    gate.note_quota(policy, response->headers, clock);
    return std::move(*response);
}

Result<BearerResponse, PopularityError> send_with_bearer(
    const std::function<Result<std::string, PopularityError>()>& token,
    const std::function<void()>& clear_token,
    const std::function<Result<netkit::HttpResponse, PopularityError>(const std::string&)>& send) {
    std::string used;
    const std::function<Result<netkit::HttpResponse, PopularityError>()> attempt =
        [&]() -> Result<netkit::HttpResponse, PopularityError> {
        used = VQ_TRY(token());
        return send(used);
    };
    auto response = VQ_TRY(netkit::send_with_refresh<PopularityError>(attempt, clear_token));
    return BearerResponse{std::move(response), std::move(used)};
}

Result<AccessToken, PopularityError> read_token_response(std::uint16_t status,
                                                         std::string_view masked_body,
                                                         std::string_view rejected, MonoTime now) {
    if (status == 400 || status == 401) {
        return unexpected(PopularityError::auth_failed(std::string(rejected) + " (" +
                                                       std::to_string(status) +
                                                       "): " + clip_text(masked_body)));
    }
    if (status < 200 || status > 299) {
        return unexpected(PopularityError::upstream(status, clip_text(masked_body)));
    }
    auto document = netkit::read_json_document(masked_body, {.reject_duplicate_keys = true});
    const Json* token = nullptr;
    const Json* expires_in = nullptr;
    if (document && document->is_object()) {
        if (auto it = document->find("access_token"); it != document->end()) token = &*it;
        if (auto it = document->find("expires_in"); it != document->end()) expires_in = &*it;
    }
    const bool readable =
        token && token->is_string() &&
        (!expires_in || expires_in->is_null() || expires_in->is_number_unsigned());
    if (!readable) {
        return unexpected(
            PopularityError::unexpected_response("token response missing access_token"));
    }
    MonoTime expires = now + std::chrono::seconds(3540);
    if (expires_in && !expires_in->is_null()) {
        const auto secs = expires_in->get<std::uint64_t>();
        expires = secs < 60 ? now : now + std::chrono::seconds(secs - 60);
    }
    return AccessToken{token->get<std::string>(), expires};
}

std::string google_error_message(std::string_view body) {
    auto parsed = parse_json(body);
    if (parsed && parsed->is_object()) {
        auto error = parsed->find("error");
        if (error != parsed->end() && error->is_object()) {
            if (auto message = json_string(*error, "message")) return clip_text(*message);
        }
    }
    return clip_text(body);
}

std::string form_body(const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
    std::string body;
    for (const auto& [name, value] : pairs) {
        if (!body.empty()) body += '&';
        netkit::append_form_encoded(body, name);
        body += '=';
        netkit::append_form_encoded(body, value);
    }
    return body;
}

nlohmann::json with_pagination(const nlohmann::json& body, std::uint64_t offset,
                               std::uint32_t page_size) {
    Json out = body;
    if (out.is_object()) out["pagination"] = Json{{"offset", offset}, {"pageSize", page_size}};
    return out;
}

Result<std::string, PopularityError> normalize_customer_id(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '-') digits.push_back(c);
    }
    const bool ten_digits =
        digits.size() == 10 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!ten_digits) {
        return unexpected(PopularityError::invalid_input(
            "Google Ads customer id must be 10 digits (e.g. 123-456-7890)"));
    }
    return digits;
}

Result<std::string, PopularityError> random_token(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t at = 0; at < count;) {
        const std::size_t piece = std::min<std::size_t>(256, count - at);
        if (getentropy(bytes.data() + at, piece) != 0) {
            const int err = errno;
            return unexpected(PopularityError::network(
                "no randomness: " + (err > 0 ? std::string(std::strerror(err))
                                             : std::string("errno: did not return a positive "
                                                           "value"))));
        }
        at += piece;
    }
    return netkit::base64url_encode(bytes);
}

std::optional<std::string> query_param(std::string_view url, std::string_view name) {
    auto parts = netkit::parse_url(url);
    if (!parts) return std::nullopt;
    // Decoded bytes that are not UTF-8 become U+FFFD, in names and values alike.
    for (auto& [key, value] : netkit::form_decode_pairs(parts->query)) {
        if (read_body_text(key) == name) return read_body_text(value);
    }
    return std::nullopt;
}

}  // namespace vorlaquin::popularity
