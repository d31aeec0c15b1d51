#include "vorlaquin/ai/http_transport.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

std::string valid_utf8_text(std::string body) {
    if (is_valid_utf8(body)) return body;
    std::string out;
    out.reserve(body.size() + 16);
    std::size_t pos = 0;
    while (pos < body.size()) append_utf8(out, decode_utf8(body, pos));
    return out;
}

AiError transport_error(AiErrorKind kind, std::string_view detail, AiProviderId provider) {
    return AiError{redact(detail, kDetailChars), false, kind, provider};
}

}  // namespace

netkit::HttpClient make_provider_http_client(std::shared_ptr<Clock> clock) {
    netkit::HttpClientConfig config = netkit::default_client_config();
    config.user_agent = std::string(kProviderUserAgent);
    config.connect_timeout = std::chrono::duration_cast<netkit::Duration>(kProviderConnectTimeout);
    // The whole-exchange limit is the caller's deadline; the client's own stays out of its way.
    config.request_timeout = netkit::Duration{std::chrono::hours{24 * 365}};
    config.max_retries = 0;
    if (auto client = netkit::build_http_client(config, clock)) return std::move(*client);
    return *netkit::build_http_client(netkit::HttpClientConfig{}, std::move(clock));
}

std::string limit_seconds_text(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    std::string text = std::to_string(ms / 1000);
    if (auto rest = ms % 1000; rest != 0) {
        std::string frac = std::to_string(rest);
        frac.insert(0, 3 - frac.size(), '0');
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        text += "." + frac;
    }
    return text;
}

AiError transport_ai_error(AiProviderId provider, const netkit::NetError& failure) {
    const std::string text = netkit::display_net_error(failure);
    if (failure.is(netkit::NetError::Kind::Timeout)) {
        return transport_error(AiErrorKind::timeout, text, provider);
    }
    if (provider == AiProviderId::ollama && failure.is(netkit::NetError::Kind::Transport) &&
        failure.cause == netkit::NetError::Cause::Connect) {
        return transport_error(AiErrorKind::not_installed, "cannot reach the Ollama server: " + text,
                               provider);
    }
    return transport_error(AiErrorKind::provider_error, text, provider);
}

Result<ProviderResponse, AiError> send_provider_request(const netkit::HttpClient& client,
                                                        const netkit::RequestSpec& spec,
                                                        std::chrono::milliseconds limit,
                                                        std::stop_token cancel,
                                                        AiProviderId provider) {
    const AiError cancelled{"cancelled", false, AiErrorKind::cancelled, provider};
    if (cancel.stop_requested()) return unexpected(cancelled);

    // The send stops when the caller cancels or the deadline passes; the watchdog sleeps on the
    // client's clock until the deadline or until the send is over.
    std::stop_source send_stop;
    std::stop_callback forward(cancel, [&send_stop] { send_stop.request_stop(); });
    std::stop_source done;
    std::atomic<bool> timed_out{false};
    std::jthread watchdog([&, limit](std::stop_token) {
        if (client.clock().sleep_for(limit, done.get_token())) {
            timed_out = true;
            send_stop.request_stop();
        }
    });
    auto response = netkit::send_raw(client, spec, send_stop.get_token());
    done.request_stop();
    watchdog.join();

    if (timed_out) {
        return unexpected(AiError{"no answer within " + limit_seconds_text(limit) + "s", false,
                                  AiErrorKind::timeout, provider});
    }
    if (cancel.stop_requested()) return unexpected(cancelled);
    if (!response) return unexpected(transport_ai_error(provider, response.error()));
    if (response->body_too_large) {
        return unexpected(transport_error(AiErrorKind::provider_error,
                                          "the answer was too large", provider));
    }
    return ProviderResponse{response->status, valid_utf8_text(std::move(response->body))};
}

}  // namespace vorlaquin::ai
