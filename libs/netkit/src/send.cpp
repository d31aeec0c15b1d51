#include <algorithm>
#include <limits>

#include "client_state.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/backoff.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/netkit/limiter.hpp"

namespace vorlaquin::netkit {

namespace {

struct Received {
    std::string body;
    HeaderList headers;
    std::optional<std::size_t> max_body;
    bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const size_t n = size * count;
    if (received->max_body && n > *received->max_body - received->body.size()) {
        // Returning less than was handed over makes curl end the transfer.
        received->too_large = true;
        received->body.clear();
        return 0;
    }
    received->body.append(data, n);
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim 1xx): keep only the last one's.
        received->headers.clear();
        return size * count;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        received->headers.emplace_back(std::string(trim_ascii(line.substr(0, colon))),
                                       std::string(trim_ascii(line.substr(colon + 1))));
    }
    return size * count;
}

NetError from_curl(CURLcode code, const char* detail) {
    std::string text = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return NetError::timeout(std::move(text));
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return NetError::invalid_request(std::move(text));
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: {
            auto error = NetError::transport(std::move(text));
            error.cause = NetError::Cause::Connect;
            return error;
        }
        case CURLE_BAD_CONTENT_ENCODING: {
            auto error = NetError::transport(std::move(text));
            error.cause = NetError::Cause::Decode;
            return error;
        }
        default:
            return NetError::transport(std::move(text));
    }
}

const char* method_name(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Patch:
            return "PATCH";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

bool has_header(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return iequals_ascii(h.first, name); });
}

std::string header_line(const std::string& name, const std::string& value) {
    // curl drops "Name:" lines; "Name;" sends the header with an empty value.
    return value.empty() ? name + ";" : name + ": " + value;
}

Result<HttpResponse, NetError> perform(const HttpClient& client, const RequestSpec& spec,
                                       bool keep_refused_body) {
    const auto& state = client.state();
    std::string url = VQ_TRY(request_url(spec));
    for (const auto& [name, value] : spec.headers) {
        if (!detail::is_header_name(name)) {
            return unexpected(NetError::invalid_request("invalid HTTP header name '" + name + "'"));
        }
        if (!detail::is_header_value(value)) {
            return unexpected(
                NetError::invalid_request("invalid HTTP header value for '" + name + "'"));
        }
    }

    detail::CurlEasy easy;
    if (!easy) return unexpected(NetError::transport("could not create a transfer"));
    CURL* h = easy.get();
    detail::CurlHeaders headers;
    for (const auto& [name, value] : state.default_headers) {
        if (!has_header(spec.headers, name)) headers.append(header_line(name, value));
    }
    for (const auto& [name, value] : spec.headers) headers.append(header_line(name, value));
    if (spec.body) {
        // curl would add its own content type and an Expect header to bodies; the request's
        // headers are the whole truth.
        if (!has_header(spec.headers, "content-type")) headers.append("Content-Type:");
        if (!has_header(spec.headers, "expect")) headers.append("Expect:");
    }

    Received received;
    received.max_body = spec.max_body_bytes;
    char error_text[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_SHARE, state.share->get());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, state.max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(state.max_redirects));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    if (!state.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, state.user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    const long timeout_ms = static_cast<long>(state.request_timeout.count());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(state.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms);
    if (state.proxy) curl_easy_setopt(h, CURLOPT_PROXY, state.proxy->c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &received);
    if (spec.method == HttpMethod::Post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
    }
    const std::string empty;
    const std::string& body = spec.body ? *spec.body : empty;
    if (spec.body || spec.method == HttpMethod::Post) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    }
    // A body makes curl send POST; any other method is named explicitly.
    if (spec.method != HttpMethod::Post && (spec.body || spec.method != HttpMethod::Get)) {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(spec.method));
    }

    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && received.too_large)) {
        return unexpected(from_curl(rc, error_text));
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* final_url = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final_url);

    HttpResponse response;
    response.status = static_cast<std::uint16_t>(status);
    response.url = final_url ? final_url : url;
    response.retry_after = retry_after(received.headers);
    response.headers = std::move(received.headers);
    const bool refused = status == 403 || status == 429 || status == 503;
    response.body_too_large = received.too_large;
    if (keep_refused_body || !refused) response.body = std::move(received.body);
    return response;
}

bool worth_retrying(const NetError& e) {
    return e.kind == NetError::Kind::Timeout || e.kind == NetError::Kind::Transport ||
           (e.kind == NetError::Kind::Status && e.status >= 500);
}

}  // namespace

RequestSpec with_query_param(RequestSpec spec, std::string_view key, std::string_view value) {
    spec.query.emplace_back(std::string(key), std::string(value));
    return spec;
}

RequestSpec with_header(RequestSpec spec, std::string_view name, std::string_view value) {
    spec.headers.emplace_back(std::string(name), std::string(value));
    return spec;
}

Result<std::string, NetError> request_url(const RequestSpec& spec) {
    detail::CurlUrl url;
    CURLUcode rc = url.set(CURLUPART_URL, spec.url, CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) {
        return unexpected(NetError::invalid_request(std::string("builder error: ") +
                                                    curl_url_strerror(rc) + " (" + spec.url + ")"));
    }
    if (spec.query.empty()) return spec.url;
    // Appended to the text as written, so the caller's own query and escapes stay untouched.
    const auto hash = spec.url.find('#');
    std::string out = spec.url.substr(0, hash);
    const auto mark = out.find('?');
    if (mark == std::string::npos) {
        out += '?';
    } else if (mark + 1 < out.size()) {
        out += '&';
    }
    bool first = true;
    for (const auto& [key, value] : spec.query) {
        if (!first) out += '&';
        first = false;
        append_form_encoded(out, key);
        out += '=';
        append_form_encoded(out, value);
    }
    if (hash != std::string::npos) out += spec.url.substr(hash);
    return out;
}

Result<HttpResponse, NetError> send_once(const HttpClient& client, const RequestSpec& spec) {
    return perform(client, spec, false);
}

Result<HttpResponse, NetError> send_raw(const HttpClient& client, const RequestSpec& spec) {
    return perform(client, spec, true);
}

Result<HttpResponse, NetError> send_with_retries(const HttpClient& client,
                                                 std::string_view host_key,
                                                 const RequestSpec& spec) {
    Limiter& limiter = client.limiter();
    std::uint32_t attempt = 0;
    while (true) {
        if (Duration wait = limiter.acquire(host_key); wait > Duration::zero()) {
            client.clock().sleep_for(wait);
        }
        NetError error;
        auto sent = send_once(client, spec);
        if (!sent) {
            error = std::move(sent.error());
        } else if (sent->status == 429 || sent->status == 403) {
            error = limiter.throttled(sent->status, sent->retry_after);
        } else if (sent->status < 500) {
            limiter.success();
            if (sent->status >= 200 && sent->status <= 299) return std::move(*sent);
            error = NetError::http_status(sent->status, std::move(sent->url));
        } else {
            error = NetError::http_status(sent->status, std::move(sent->url));
        }
        if (error.kind == NetError::Kind::Blocked) limiter.count_refusal(host_key);

        if (!worth_retrying(error) || attempt >= client.max_retries()) {
            return unexpected(std::move(error));
        }
        ++attempt;
        log_event(LogLevel::debug, "netkit::client", "retrying request",
                  {{"channel", std::string(host_key)},
                   {"url", spec.url},
                   {"retry", std::to_string(attempt)},
                   {"error", display_net_error(error)}});
        client.clock().sleep_for(retry_delay(client, attempt));
    }
}

}  // namespace vorlaquin::netkit
