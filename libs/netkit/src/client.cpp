#include "vorlaquin/netkit/client.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "client_state.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::netkit {

namespace detail {

void ensure_curl_initialized() {
    static const bool initialized = [] {
        curl_global_init(CURL_GLOBAL_ALL);
        return true;
    }();
    (void)initialized;
}

CurlShare::CurlShare() : handle_((ensure_curl_initialized(), curl_share_init())) {
    if (!handle_) return;
    curl_share_setopt(handle_, CURLSHOPT_LOCKFUNC, &CurlShare::lock);
    curl_share_setopt(handle_, CURLSHOPT_UNLOCKFUNC, &CurlShare::unlock);
    curl_share_setopt(handle_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CurlShare::~CurlShare() {
    if (handle_) curl_share_cleanup(handle_);
}

void CurlShare::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CurlShare*>(self)->mutexes_[data].lock();
}

void CurlShare::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CurlShare*>(self)->mutexes_[data].unlock();
}

bool is_header_name(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                      std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

bool is_header_value(std::string_view value) {
    for (unsigned char c : value) {
        if ((c < 32 && c != '\t') || c == 127) return false;
    }
    return true;
}

}  // namespace detail

namespace {

constexpr std::string_view kProxySchemes[] = {"http",    "https",  "socks4",
                                              "socks4a", "socks5", "socks5h"};

// The address curl is given for a proxy setting, or the configuration message.
Result<std::string, std::string> proxy_address(const std::string& text) {
    auto parse = [](const std::string& candidate, detail::CurlUrl& url) {
        return url.set(CURLUPART_URL, candidate, CURLU_NON_SUPPORT_SCHEME);
    };
    detail::CurlUrl url;
    std::string candidate = text.find("://") == std::string::npos ? "http://" + text : text;
    CURLUcode rc = parse(candidate, url);
    if (rc != CURLUE_OK) {
        return unexpected("invalid proxy '" + text + "': " + curl_url_strerror(rc));
    }
    std::string scheme;
    url.get(CURLUPART_SCHEME, scheme);
    scheme = ascii_lower(scheme);
    bool known = false;
    for (auto s : kProxySchemes) known = known || scheme == s;
    if (!known) {
        return unexpected("invalid proxy '" + text + "': unsupported proxy scheme '" + scheme +
                          "'");
    }
    std::string port;
    if (scheme.starts_with("socks") && url.get(CURLUPART_PORT, port) == CURLUE_NO_PORT) {
        url.set(CURLUPART_PORT, "1080");
    }
    std::string out;
    url.get(CURLUPART_URL, out);
    return out;
}

std::optional<std::string> utf8_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

ProxySetting parse_proxy_setting(std::string_view text) {
    std::string trimmed(trim_unicode(text));
    std::string lower = ascii_lower(trimmed);
    if (lower.empty() || lower == "system") return ProxySetting::system();
    if (lower == "none" || lower == "off" || lower == "direct") return ProxySetting::off();
    return ProxySetting::address(std::move(trimmed));
}

HttpClientConfig default_client_config() {
    HttpClientConfig config;
    if (auto proxy = utf8_env("VORLAQUIN_PROXY")) config.proxy = parse_proxy_setting(*proxy);
    if (auto agent = utf8_env("VORLAQUIN_USER_AGENT"); agent && !trim_unicode(*agent).empty()) {
        config.user_agent = *agent;
    }
    return config;
}

Duration HttpClient::retry_base_delay() const {
    return state_->retry_base_delay;
}
Duration HttpClient::retry_max_delay() const {
    return state_->retry_max_delay;
}
std::uint32_t HttpClient::max_retries() const {
    return state_->max_retries;
}
Limiter& HttpClient::limiter() const {
    return *state_->limiter;
}
Clock& HttpClient::clock() const {
    return *state_->clock;
}
const std::shared_ptr<Clock>& HttpClient::shared_clock() const {
    return state_->clock;
}

Result<HttpClient, NetError> build_http_client(HttpClientConfig config,
                                               std::shared_ptr<Clock> clock) {
    auto state = std::make_shared<HttpClient::State>();
    state->clock = clock ? std::move(clock)
                         : std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &system_clock());
    state->user_agent = std::move(config.user_agent);

    for (auto& [name, value] : config.default_headers) {
        if (!detail::is_header_name(name)) {
            return unexpected(
                NetError::config("bad header name '" + name + "': invalid HTTP header name"));
        }
        if (!detail::is_header_value(value)) {
            return unexpected(NetError::config("bad header value for '" + name +
                                               "': failed to parse header value"));
        }
        if (iequals_ascii(name, "user-agent")) {
            state->user_agent = value;
            continue;
        }
        bool replaced = false;
        for (auto& existing : state->default_headers) {
            if (iequals_ascii(existing.first, name)) {
                existing.second = value;
                replaced = true;
            }
        }
        if (!replaced) state->default_headers.emplace_back(name, value);
    }
    if (!detail::is_header_value(state->user_agent)) {
        return unexpected(
            NetError::config("builder error: user agent is not a valid header value"));
    }

    switch (config.proxy.mode) {
        case ProxySetting::Mode::System:
            break;
        case ProxySetting::Mode::Off:
            state->proxy = std::string{};
            break;
        case ProxySetting::Mode::Url: {
            auto address = proxy_address(config.proxy.url);
            if (!address) return unexpected(NetError::config(address.error()));
            state->proxy = std::move(*address);
            break;
        }
    }

    state->request_timeout = config.request_timeout;
    state->max_redirects = config.max_redirects;
    state->connect_timeout = config.connect_timeout.value_or(config.request_timeout);
    state->retry_base_delay = config.retry_base_delay;
    state->retry_max_delay = config.retry_max_delay;
    state->max_retries = config.max_retries;
    state->share = std::make_unique<detail::CurlShare>();
    if (!state->share->get()) {
        return unexpected(NetError::config("builder error: could not create the connection pool"));
    }
    state->limiter =
        std::make_unique<Limiter>(LimiterSettings{config.escalation_window, config.max_slowdown,
                                                  config.recovery_successes, config.fast},
                                  state->clock);
    return HttpClient(std::move(state));
}

Duration retry_delay(const HttpClient& client, std::uint32_t attempt) {
    using Rep = Duration::rep;
    const Rep n = std::max<Rep>(attempt, 1);
    const Rep base = client.retry_base_delay().count();
    const Rep max = std::numeric_limits<Rep>::max();
    Rep delay = max;
    if (n <= max / n && base <= max / (n * n)) delay = base * n * n;
    return std::min(Duration{delay}, client.retry_max_delay());
}

}  // namespace vorlaquin::netkit
