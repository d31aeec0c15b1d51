// The one way the HTTP providers (OpenRouter, the Anthropic API, Ollama) send a request: a single
// unpaced attempt on the provider's own client, raced against a deadline covering the whole
// exchange (connecting, sending, the head and the whole body) and the call's cancellation.
// Transport failures become an `AiError` naming the provider; any status comes back as it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::ai {

// The User-Agent of the providers' requests.
inline constexpr std::string_view kProviderUserAgent = "Vorlaquin/0.10.0";
inline constexpr std::chrono::seconds kProviderConnectTimeout{10};

// A client with a 10-second connect time-out, the product's User-Agent and no overall time-out
// of its own (the deadline of `send_provider_request` is the limit); a default client when that
// cannot be built. `clock` null: the system clock.
netkit::HttpClient make_provider_http_client(std::shared_ptr<Clock> clock = nullptr);

struct ProviderResponse {
    std::uint16_t status = 0;
    std::string body;  // the whole body, invalid UTF-8 replaced by U+FFFD
};

// Sends `spec` once. Past `limit` (measured on the client's clock): `timeout`, "no answer within
// {limit}s"; `cancel` fired: `cancelled`, "cancelled". Either way the transfer is abandoned.
Result<ProviderResponse, AiError> send_provider_request(const netkit::HttpClient& client,
                                                        const netkit::RequestSpec& spec,
                                                        std::chrono::milliseconds limit,
                                                        std::stop_token cancel,
                                                        AiProviderId provider);

// A client time-out: `timeout` with its text; a connection failure to Ollama: `not_installed`,
// "cannot reach the Ollama server: {text}"; anything else `provider_error` with its text.
AiError transport_ai_error(AiProviderId provider, const netkit::NetError& failure);

// Seconds in their shortest decimal form: 20000 ms "20", 500 ms "0.5", 300 ms "0.3".
std::string limit_seconds_text(std::chrono::milliseconds limit);

}  // namespace vorlaquin::ai
